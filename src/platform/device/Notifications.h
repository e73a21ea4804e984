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

class Auth;

// The device's notification centre: permission, local notifications and the list of delivered ones.
// Presentation of remote pushes and taps reach the app through its own entry points, not here.
//
// Riders share a device: what was delivered while one account was signed in is that account's, put
// away while another one (or nobody) is signed in and shown again when it signs in, as a phone keeps
// what it delivered until it is removed.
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
    // Puts the shown list away for its account and shows that of `accountId` (empty: nobody signed
    // in); what is delivered from now on is that account's.
    virtual void showAccount(const QString &accountId) = 0;
    // Drops everything delivered to `accountId` (a deleted account), shown or put away.
    virtual void forgetAccount(const QString &accountId) = 0;
    virtual void setBadgeCount(int count) = 0;

Q_SIGNALS:
    void permissionChanged();
    void deliveredChanged();
};

// Shows the delivered list of the account signed in to `auth` now and after every sign-in and
// sign-out; the connection ends with either object.
void showDeliveredOfSignedInAccount(Notifications &notifications, Auth &auth);
