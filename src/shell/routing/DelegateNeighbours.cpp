/*
 * Supplies the do-nothing defaults of the push registrar and the upload session, and the functions
 * that hand out or replace the ones in use. Both are kept in holder objects of the current
 * Platform, so a replacement lasts only as long as that platform's shared objects. Callers receive
 * a shared_ptr, which keeps an implementation alive while they use it even if another is installed
 * meanwhile.
 */
#include "DelegateNeighbours.h"

#include "Platform.h"

namespace {

// The bundle identifier of the app as the system knows it; a setting of the build.
const QString bundleIdentifier = QStringLiteral("app.quillmere.Quillmere");

// Live in the platform's shared objects, so every test starts with the defaults.
struct InstalledRegistrar
{
    std::shared_ptr<RemoteNotificationRegistrar> registrar = std::make_shared<RemoteNotificationRegistrar>();
};

struct InstalledUploads
{
    std::shared_ptr<BackgroundUploads> uploads = std::make_shared<BackgroundUploads>();
};

} // namespace

RemoteNotificationRegistrar::~RemoteNotificationRegistrar() = default;

void RemoteNotificationRegistrar::registerForRemoteNotifications()
{
}

QString BackgroundUploads::sessionIdentifier()
{
    return bundleIdentifier + QStringLiteral(".bunny-upload");
}

BackgroundUploads::~BackgroundUploads() = default;

void BackgroundUploads::touchSession()
{
}

void BackgroundUploads::restorePendingStatuses()
{
}

void BackgroundUploads::storeCompletionHandler(std::function<void()> handler)
{
    // Calling an empty std::function would throw, so an empty handler is passed over.
    if (handler)
        handler();
}

std::shared_ptr<RemoteNotificationRegistrar> remoteNotificationRegistrar()
{
    return Platform::current().shared<InstalledRegistrar>().registrar;
}

void installRemoteNotificationRegistrar(std::shared_ptr<RemoteNotificationRegistrar> registrar)
{
    // The earlier registrar is released here unless a caller still holds it.
    Platform::current().shared<InstalledRegistrar>().registrar = std::move(registrar);
}

std::shared_ptr<BackgroundUploads> backgroundUploads()
{
    return Platform::current().shared<InstalledUploads>().uploads;
}

void installBackgroundUploads(std::shared_ptr<BackgroundUploads> uploads)
{
    Platform::current().shared<InstalledUploads>().uploads = std::move(uploads);
}
