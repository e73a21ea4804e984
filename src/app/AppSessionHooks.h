#pragma once

#include "push/PushSessionHooks.h"

// The session's hooks as the assembled app has them: the shell's (push registration, alarms, the
// safety engine's rider data), the composer's drafts and what the feed and the offline relay keep
// of a rider, which the shell cannot reach from where it sits. A deleted account's drafts, device
// settings and relay signing key leave the device with it; its drafts also at the next start, when
// the app ended before they went.
class AppSessionHooks : public PushSessionHooks
{
public:
    QCoro::Task<> noteAccountDeletion(QString uid) override;
    void dropAccountDeletionNote(QString uid) override;
    QCoro::Task<> clearComposerDrafts(QString uid) override;
    void sessionKnown(std::optional<QString> uid) override;
    void forgetRiderData(QString uid) override;
};
