#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcorotask.h>

// A notification shown by the device.
struct LocalNotification
{
    QString identifier;
    QString title;
    QString body;
    QVariantMap userInfo; // the payload handed back on a tap
    bool sound = true;

    bool operator==(const LocalNotification &) const = default;
};

// The device's notification centre: permission, local notifications and the list of delivered ones.
// Presentation of remote pushes and taps reach the app through its own entry points, not here.
class Notifications : public QObject
{
    Q_OBJECT

public:
    enum class Permission { NotDetermined, Denied, Authorized, Provisional };
    Q_ENUM(Permission)

    using QObject::QObject;

    virtual Permission permission() const = 0;
    // Asks for alert, sound and badge permission; true when granted. Asking again answers with the
    // earlier decision.
    virtual QCoro::Task<bool> requestAuthorization() = 0;

    // Shows `notification` now; a notification with the same identifier replaces the earlier one.
    // Refused (false) without permission.
    virtual QCoro::Task<bool> add(LocalNotification notification) = 0;
    virtual QList<LocalNotification> delivered() const = 0;
    virtual void removeDelivered(const QStringList &identifiers) = 0;
    virtual void removeAllDelivered() = 0;
    virtual void setBadgeCount(int count) = 0;

Q_SIGNALS:
    void permissionChanged();
    void deliveredChanged();
};
