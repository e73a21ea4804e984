#pragma once

#include "session/SessionHooks.h"

// The session's hooks into the shell and the safety engine: sign-out withdraws the push
// registration, a session token is registered, alarms stop, and a deleted account's ride log and
// safety status leave the device. Installed at start-up with installSessionHooks(). The composer's
// drafts are not kept yet, so clearing them stays a no-op.
class PushSessionHooks : public SessionHooks
{
public:
    QCoro::Task<> unregisterPushDevice() override;
    QCoro::Task<> registerPushToken(QString token) override;
    void stopAllAlarms() override;
    void forgetRiderData(QString uid) override;
};
