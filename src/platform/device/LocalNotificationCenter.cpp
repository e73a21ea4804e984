#include "LocalNotificationCenter.h"

#include <algorithm>

LocalNotificationCenter::LocalNotificationCenter(bool grantWhenAsked, QObject *parent)
    : Notifications(parent), m_grantWhenAsked(grantWhenAsked)
{
}

Notifications::Permission LocalNotificationCenter::permission() const
{
    return m_permission;
}

// Answers at once; nothing is awaited, so the object is never touched after a suspension.
QCoro::Task<bool> LocalNotificationCenter::requestAuthorization()
{
    ++m_authorizationRequests;
    if (m_permission == Permission::NotDetermined)
        presetPermission(m_grantWhenAsked ? Permission::Authorized : Permission::Denied);
    co_return allows(m_permission);
}

QCoro::Task<bool> LocalNotificationCenter::add(LocalNotification notification)
{
    if (!allows(m_permission))
        co_return false;
    m_delivered.removeIf([&](const LocalNotification &shown) { return shown.identifier == notification.identifier; });
    m_delivered.append(std::move(notification));
    Q_EMIT deliveredChanged();
    co_return true;
}

QList<LocalNotification> LocalNotificationCenter::delivered() const
{
    return m_delivered;
}

void LocalNotificationCenter::removeDelivered(const QStringList &identifiers)
{
    const auto removed = m_delivered.removeIf(
        [&](const LocalNotification &shown) { return identifiers.contains(shown.identifier); });
    if (removed > 0)
        Q_EMIT deliveredChanged();
}

void LocalNotificationCenter::removeAllDelivered()
{
    if (m_delivered.isEmpty())
        return;
    m_delivered.clear();
    Q_EMIT deliveredChanged();
}

void LocalNotificationCenter::setBadgeCount(int count)
{
    m_badgeCount = std::max(count, 0);
}

bool LocalNotificationCenter::allows(Permission permission)
{
    return permission == Permission::Authorized || permission == Permission::Provisional;
}

void LocalNotificationCenter::presetPermission(Permission permission)
{
    if (permission == m_permission)
        return;
    m_permission = permission;
    Q_EMIT permissionChanged();
}

#include "moc_LocalNotificationCenter.cpp"
