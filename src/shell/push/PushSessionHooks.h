#pragma once

#include "session/SessionHooks.h"

// The session's hooks into the shell and the safety engine: sign-out withdraws the push
// registration, a session token is registered, alarms stop, and a deleted account's ride log,
// safety status and delivered notifications leave the device. The composer sits above the shell, so its drafts are cleared by the
// app's hooks, which build on these (src/app/AppSessionHooks.h) and are installed at start-up.
class PushSessionHooks : public SessionHooks
{
public:
    QCoro::Task<> unregisterPushDevice() override;
    QCoro::Task<> registerPushToken(QString token) override;
    void stopAllAlarms() override;
    void forgetRiderData(QString uid) override;
};
