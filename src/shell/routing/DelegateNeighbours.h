#pragma once

#include <QString>

#include <functional>
#include <memory>

// The system's registration for remote notifications. On a phone it asks the operating system for
// a device token, which arrives later at AppDelegate::didRegisterForRemoteNotifications() (or a
// failure at didFailToRegisterForRemoteNotifications()). Nothing on this machine hands out device
// tokens, so the default asks nobody and nothing arrives: the push registration stays "not ready",
// as on an installation without remote pushes.
class RemoteNotificationRegistrar
{
public:
    virtual ~RemoteNotificationRegistrar();
    virtual void registerForRemoteNotifications();
};

// The video uploader's background transfer session, as far as the application delegate drives it.
// The uploader installs its own implementation at start-up; until then every call does nothing.
class BackgroundUploads
{
public:
    // The fixed identifier of the uploader's background session: the bundle identifier followed by
    // ".bunny-upload". The uploader must create its session under exactly this text.
    static QString sessionIdentifier();

    virtual ~BackgroundUploads();
    // Makes sure the background session exists in this process, so its pending transfers and events
    // reach the uploader again.
    virtual void touchSession();
    // Marks the short video of every pending upload task as uploading again.
    virtual void restorePendingStatuses();
    // Keeps the system's completion handler of background events, dropping an earlier one uncalled;
    // the uploader calls it once the session has delivered all events. The default calls it at
    // once, because nobody else would.
    virtual void storeCompletionHandler(std::function<void()> handler);
};

// The implementations in use for the installed platform; every fresh platform starts with the
// defaults above.
std::shared_ptr<RemoteNotificationRegistrar> remoteNotificationRegistrar();
void installRemoteNotificationRegistrar(std::shared_ptr<RemoteNotificationRegistrar> registrar);
std::shared_ptr<BackgroundUploads> backgroundUploads();
void installBackgroundUploads(std::shared_ptr<BackgroundUploads> uploads);
