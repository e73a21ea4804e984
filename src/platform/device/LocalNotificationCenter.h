#pragma once

#include "Notifications.h"

#include <QHash>

// The notification centre of the app and of the tests alike: Qt has no notification API on the
// desktop, so the permission, the delivered lists and the badge live in the process, and the
// delivered lists of every account also in a file, which a phone's system keeps across the app's
// restarts. The permission is asked for once, answered by `grantWhenAsked`, and kept for the life of
// the object.
class LocalNotificationCenter final : public Notifications
{
    Q_OBJECT

public:
    // `grantWhenAsked` is the rider's answer to the first request. The app grants: a desktop shows
    // no permission prompt, and nothing reaches the rider that the app did not put there itself.
    // The delivered lists are read from `storeFile` and written back at every change; an empty
    // name keeps them in memory. A file that cannot be read counts as no delivered notifications
    // and is replaced at the next change. The list shown first is that of nobody signed in.
    explicit LocalNotificationCenter(bool grantWhenAsked = true, QString storeFile = {}, QObject *parent = nullptr);

    Permission permission() const override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<bool> add(LocalNotification notification) override;
    // Oldest first; a replaced notification counts as delivered when it was replaced.
    QList<LocalNotification> delivered() const override;
    void removeDelivered(const QStringList &identifiers) override;
    void showAccount(const QString &accountId) override;
    void forgetAccount(const QString &accountId) override;
    // Negative counts are taken as 0 (no badge).
    void setBadgeCount(int count) override;

    int badgeCount() const { return m_badgeCount; }
    // How often requestAuthorization() was called, answered or not.
    int authorizationRequests() const { return m_authorizationRequests; }

    // Test hooks: the answer the next first request gets, and a decision taken before the test
    // starts (NotDetermined makes the next request ask again). permissionChanged() follows a change.
    void setGrantWhenAsked(bool grant) { m_grantWhenAsked = grant; }
    void presetPermission(Permission permission);

private:
    static bool allows(Permission permission);
    void load();
    void store() const;

    Permission m_permission = Permission::NotDetermined;
    bool m_grantWhenAsked;
    int m_authorizationRequests = 0;
    int m_badgeCount = 0;
    QString m_storeFile;
    QString m_account;
    // The shown account's list is m_delivered; the others wait here under their account ids.
    QHash<QString, QList<LocalNotification>> m_putAway;
    QList<LocalNotification> m_delivered;
};
