/*
 * Lists the platform's delivered notices for the view and passes taps on to the delegate. Nothing
 * is cached here: each call reads the platform's list again, and deliveredChanged tells the view
 * to do the same.
 */
#include "DeliveredNotifications.h"

#include "PushNotices.h"

#include "engine/RideSafetyMonitor.h"

#include "Platform.h"
#include "device/Notifications.h"

#include <algorithm>

DeliveredNotifications::DeliveredNotifications(QObject *parent) : QObject(parent)
{
    connect(&Platform::current().notifications(), &Notifications::deliveredChanged, this,
            &DeliveredNotifications::notificationsChanged);
}

QVariantList DeliveredNotifications::notifications() const
{
    QList<LocalNotification> delivered = Platform::current().notifications().delivered();
    // Reverses a local list, so the platform's last entry is shown first.
    std::reverse(delivered.begin(), delivered.end());
    QVariantList shown;
    for (const LocalNotification &notice : std::as_const(delivered))
        shown.append(QVariantMap{
            {QStringLiteral("identifier"), notice.identifier},
            {QStringLiteral("title"), notice.title},
            {QStringLiteral("body"), notice.body},
            {QStringLiteral("safety"),
             notice.identifier == RideSafetyMonitor::notificationId || noticeStaysAfterTap(notice.userInfo)},
        });
    return shown;
}

int DeliveredNotifications::count() const
{
    return static_cast<int>(Platform::current().notifications().delivered().size());
}

void DeliveredNotifications::open(const QString &identifier)
{
    Notifications &centre = Platform::current().notifications();
    const QList<LocalNotification> delivered = centre.delivered();
    const auto tapped = std::find_if(delivered.cbegin(), delivered.cend(),
                                     [&](const LocalNotification &notice) { return notice.identifier == identifier; });
    // The notice may have gone between being listed and being tapped; an unknown identifier then
    // does nothing.
    if (tapped == delivered.cend())
        return;
    // `delivered` is this function's own list, so `tapped` stays valid for the delegate call after
    // the platform has removed the notice.
    if (!noticeStaysAfterTap(tapped->userInfo))
        centre.removeDelivered({identifier});
    m_delegate.didReceiveNotificationResponse(tapped->identifier, tapped->userInfo, [] {});
}

#include "moc_DeliveredNotifications.cpp"
