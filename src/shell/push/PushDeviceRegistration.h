#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// Keeps the backend informed of this installation's push registration: the messaging client's
// token, whether the system accepted the device for remote notifications and whether the rider
// allows notifications. Process-wide: Platform::current().shared<PushDeviceRegistration>(), the QML
// singleton PushDeviceRegistration. Main thread only. Nothing of it is stored on the device.
class PushDeviceRegistration : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // The system handed over a device token for remote notifications in this run (written by the
    // application delegate).
    Q_PROPERTY(bool apnsReady READ apnsReady WRITE setApnsReady NOTIFY apnsReadyChanged)
    // The last request for remote notifications failed (written by the application delegate).
    Q_PROPERTY(bool registrationFailed READ registrationFailed WRITE setRegistrationFailed NOTIFY
                   registrationFailedChanged)
    // The rider's notification permission allows notifications; false until first read.
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY notificationsEnabledChanged)

public:
    static inline const QString registerFunction = QStringLiteral("registerPushDevice");
    static inline const QString unregisterFunction = QStringLiteral("unregisterPushDevice");
    static constexpr qint64 unregisterTimeoutMs = 3'000;
    // The system's page of this application's settings, where notifications are switched on.
    static inline const QString settingsAddress = QStringLiteral("app-settings:");

    PushDeviceRegistration() = default;

    static PushDeviceRegistration &shared();
    bool apnsReady() const { return m_apnsReady; }
    void setApnsReady(bool ready);
    bool registrationFailed() const { return m_registrationFailed; }
    void setRegistrationFailed(bool failed);
    bool notificationsEnabled() const { return m_notificationsEnabled; }

    // Refreshes `notificationsEnabled` and registers the messaging client's token again when it
    // holds one. Never throws; a failed registration is dropped.
    QCoro::Task<> resync();
    // Registers `token` for the signed-in account; without one it does nothing. Throws the server
    // function's error unchanged.
    QCoro::Task<> registerToken(QString token);
    // Withdraws this device from the server (3 s at most), deletes the messaging token and stops every
    // alarm, in this order. Never throws. The delivered notifications stay the account's: the
    // notification centre puts them away when it signs out and shows them when it signs in again.
    QCoro::Task<> unregister();

    // The request registerToken() sends for `token` with the flags as they are now.
    QVariantMap registrationRequest(const QString &token) const;

    // For the readiness card.
    Q_INVOKABLE void startResync();
    Q_INVOKABLE void openNotificationSettings() const;

Q_SIGNALS:
    void apnsReadyChanged();
    void registrationFailedChanged();
    void notificationsEnabledChanged();

private:
    using Self = QPointer<PushDeviceRegistration>;
    static QCoro::Task<> resyncOn(Self self);
    static QCoro::Task<> registerOn(Self self, QString token);
    static QCoro::Task<> deleteMessagingToken();
    void readPermission();

    bool m_apnsReady = false;
    bool m_registrationFailed = false;
    bool m_notificationsEnabled = false;
};

// Makes QML's singleton PushDeviceRegistration the platform's shared object: QML would construct a second one of
// a default-constructible type itself.
struct PushDeviceRegistrationSingleton
{
    Q_GADGET
    QML_FOREIGN(PushDeviceRegistration)
    QML_NAMED_ELEMENT(PushDeviceRegistration)
    QML_SINGLETON

public:
    // The shared registration, owned by the platform (not by the QML engine).
    static PushDeviceRegistration *create(QQmlEngine *, QJSEngine *);
};
