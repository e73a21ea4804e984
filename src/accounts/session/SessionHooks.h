#pragma once

#include <QString>
#include <qcorotask.h>

#include <memory>

// What the session asks of subsystems that sit above it: the push device registration, the alarm
// sound, the composer's drafts and what the safety engine keeps of a rider. The app installs one
// implementation that reaches all of them at start-up; until then (and in tests that do not care)
// every hook does nothing.
class SessionHooks
{
public:
    virtual ~SessionHooks();

    // Withdraws this device from push delivery, silences every alarm and clears the delivered
    // notifications; never fails. Every sign-out path awaits it before the account signs out.
    virtual QCoro::Task<> unregisterPushDevice();
    // Attaches the push registration token to the signed-in rider; may throw.
    virtual QCoro::Task<> registerPushToken(QString token);
    // Stops every alarm sound.
    virtual void stopAllAlarms();
    // Deletes the composer drafts (caption, picture, movie) of the rider `uid`; a deleted account's
    // drafts must not stay on the device. The task ends once they are gone.
    virtual QCoro::Task<> clearComposerDrafts(QString uid);
    // Deletes what the device keeps of the rider `uid` beyond the drafts (ride log, cached safety
    // status); the account is gone.
    virtual void forgetRiderData(QString uid);
};

// The hooks in use for the installed platform; replaced by installSessionHooks(). Work that
// suspends keeps the returned pointer, so a replacement never pulls the hooks from under it.
std::shared_ptr<SessionHooks> sessionHooks();
void installSessionHooks(std::shared_ptr<SessionHooks> hooks);
