/*
 * Reports the messaging token and the device's notification state to the backend, and withdraws
 * them at sign-out. resync() and startResync() take the token from the messaging client,
 * registerToken() is given one, and all of them end in registerOn(), which sends the request. The
 * flags live in the one shared object and announce themselves only on a real change. The
 * coroutines that need the object hold a guarded pointer, since it may be gone when they resume.
 */
#include "PushDeviceRegistration.h"

#include "engine/CountdownAudio.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/Functions.h"
#include "backend/Messaging.h"
#include "device/AppInfo.h"
#include "device/DeviceLocale.h"
#include "device/Notifications.h"
#include "device/UrlOpener.h"

#include <QUrl>

#include <exception>

PushDeviceRegistration &PushDeviceRegistration::shared()
{
    return Platform::current().shared<PushDeviceRegistration>();
}

PushDeviceRegistration *PushDeviceRegistrationSingleton::create(QQmlEngine *, QJSEngine *)
{
    PushDeviceRegistration *registration = &PushDeviceRegistration::shared();
    // The platform owns the registration; the engine must never delete it.
    QJSEngine::setObjectOwnership(registration, QJSEngine::CppOwnership);
    return registration;
}

void PushDeviceRegistration::setApnsReady(bool ready)
{
    if (m_apnsReady == ready)
        return;
    m_apnsReady = ready;
    Q_EMIT apnsReadyChanged();
}

void PushDeviceRegistration::setRegistrationFailed(bool failed)
{
    if (m_registrationFailed == failed)
        return;
    m_registrationFailed = failed;
    Q_EMIT registrationFailedChanged();
}

void PushDeviceRegistration::readPermission()
{
    using Permission = Notifications::Permission;
    const Permission permission = Platform::current().notifications().permission();
    // Provisional permission counts as enabled too; every other state reads as off.
    const bool enabled = permission == Permission::Authorized || permission == Permission::Provisional;
    if (m_notificationsEnabled == enabled)
        return;
    m_notificationsEnabled = enabled;
    Q_EMIT notificationsEnabledChanged();
}

QVariantMap PushDeviceRegistration::registrationRequest(const QString &token) const
{
    const Platform &platform = Platform::current();
    const QString language = platform.locale().languageCode();
    // The flags are copied in as they stand, so a caller that needs the current permission runs
    // readPermission() first. An empty language code is sent as "en".
    return {{QStringLiteral("token"), token},
            {QStringLiteral("platform"), QStringLiteral("ios")},
            {QStringLiteral("apnsReady"), m_apnsReady},
            {QStringLiteral("notificationsEnabled"), m_notificationsEnabled},
            {QStringLiteral("appVersion"), platform.appInfo().version()},
            {QStringLiteral("language"), language.isEmpty() ? QStringLiteral("en") : language}};
}

QCoro::Task<> PushDeviceRegistration::resync()
{
    return resyncOn(Self(this));
}

void PushDeviceRegistration::startResync()
{
    // The task is dropped on purpose: it runs on by itself, and resyncOn() handles a failed
    // registration.
    resyncOn(Self(this));
}

QCoro::Task<> PushDeviceRegistration::registerToken(QString token)
{
    return registerOn(Self(this), std::move(token));
}

QCoro::Task<> PushDeviceRegistration::resyncOn(Self self)
{
    if (!self)
        co_return;
    // Read before the token check, so the flag is refreshed even when there is no token to
    // register.
    self->readPermission();
    const QString token = Platform::current().backend().messaging->currentToken();
    if (token.isEmpty())
        co_return;
    try {
        co_await registerOn(self, token);
    } catch (const std::exception &) {
        // The next activation, device token or session token registers again.
    }
}

QCoro::Task<> PushDeviceRegistration::registerOn(Self self, QString token)
{
    if (!self || !Platform::current().backend().auth->currentAccount())
        co_return;
    // Read again here because registerToken() arrives without passing through resyncOn().
    self->readPermission();
    const QVariantMap request = self->registrationRequest(token);
    // A failure leaves through this call: registerToken() passes it to its caller, while
    // resyncOn() swallows it.
    co_await Platform::current().backend().functions->call(registerFunction, request);
}

QCoro::Task<> PushDeviceRegistration::unregister()
{
    const BackendClients &backend = Platform::current().backend();
    const QString token = backend.messaging->currentToken();
    // The server is told first, as the request needs the token that is deleted below. With no
    // token only this call is skipped; the deletion and the stopping of the alarms still follow.
    if (!token.isEmpty()) {
        const QVariantMap request{{QStringLiteral("token"), token}};
        try {
            co_await backend.functions->call(unregisterFunction, request, unregisterTimeoutMs);
        } catch (const std::exception &) {
            // Signing out must go on whether or not the server heard of it.
        }
    }
    // The platform may have been replaced while the call ran (a test ending); nothing is left to do.
    if (!Platform::isInstalled())
        co_return;
    // Not awaited, so the alarms stop without waiting for the messaging service to answer.
    deleteMessagingToken();
    CountdownAudio::shared().stopAll();
}

QCoro::Task<> PushDeviceRegistration::deleteMessagingToken()
{
    // Nobody awaits this task, so a failure has to be dealt with here.
    try {
        co_await Platform::current().backend().messaging->deleteToken();
    } catch (const std::exception &) {
        // Its outcome is not read: a token that survives is replaced at the next sign-in.
    }
}

void PushDeviceRegistration::openNotificationSettings() const
{
    const QUrl address(settingsAddress);
    if (address.isValid())
        Platform::current().urlOpener().open(address);
}

#include "moc_PushDeviceRegistration.cpp"
