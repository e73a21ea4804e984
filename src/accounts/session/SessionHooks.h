#pragma once

#include <QString>
#include <qcorotask.h>

#include <memory>
#include <optional>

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
    // The deletion of the account `uid` is about to be asked of the server: the device notes it, so
    // that a deletion cut off by the app's end still takes the account's drafts at the next start.
    // The task ends once the note is kept.
    virtual QCoro::Task<> noteAccountDeletion(QString uid);
    // The deletion of `uid` failed: the account stays, and so do its drafts.
    virtual void dropAccountDeletionNote(QString uid);
    // Deletes the composer drafts (caption, picture, movie) of the rider `uid`; a deleted account's
    // drafts must not stay on the device. The task ends once they are gone, with the deletion's note.
    virtual QCoro::Task<> clearComposerDrafts(QString uid);
    // At start, once the session is known: the account signed in on this device, none when nobody
    // is. A deletion noted for any other account went through: what it left on the device goes.
    virtual void sessionKnown(std::optional<QString> uid);
    // Deletes what the device keeps of the rider `uid` beyond the drafts (ride log, cached safety
    // status); the account is gone.
    virtual void forgetRiderData(QString uid);
};

// The hooks in use for the installed platform; replaced by installSessionHooks(). Work that
// suspends keeps the returned pointer, so a replacement never pulls the hooks from under it.
std::shared_ptr<SessionHooks> sessionHooks();
void installSessionHooks(std::shared_ptr<SessionHooks> hooks);
