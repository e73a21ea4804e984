#pragma once

#include "push/PushSessionHooks.h"

// The session's hooks as the assembled app has them: the shell's (push registration, alarms, the
// safety engine's rider data) and the composer's drafts, which the shell cannot reach from where it
// sits. A deleted account's caption, picture and movie drafts leave the device with it.
class AppSessionHooks : public PushSessionHooks
{
public:
    void clearComposerDrafts(QString uid) override;
};
