/*
 * Renders the notification bar and the notification centre, each once with three notifications and
 * once with none. For the filled pictures deliverSome first sends pushes through an AppDelegate,
 * then shownFor wraps the platform's notifications in the object the view reads. The empty
 * pictures leave out the first step, so they rely on a platform that starts without notifications.
 */
#include "../ScreenRegistry.h"

#include "notices/DeliveredNotifications.h"
#include "routing/AppDelegate.h"

#include "device/LocalNotificationCenter.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

const QUrl bar(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/notices/qml/NotificationBar.qml"));
const QUrl centre(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/notices/qml/NotificationCentre.qml"));

// Delivered as the desktop delivers them: an alert a contact received, a countdown of another
// incident and a push about a post, newest last.
void deliverSome(RenderContext &context)
{
    // Comes before the first push, so all three arrive with permission already granted.
    context.platform.notifications->presetPermission(Notifications::Permission::Authorized);
    // Gone when this function returns; shownFor reads only what has reached the platform's
    // notifications.
    AppDelegate delegate;
    delegate.receiveLocalPush({{QStringLiteral("type"), QStringLiteral("safety_alert")},
                               {QStringLiteral("incidentId"), QStringLiteral("Inc0123456789")}});
    delegate.receiveLocalPush({{QStringLiteral("type"), QStringLiteral("safety_countdown")},
                               {QStringLiteral("incidentId"), QStringLiteral("Inc9876543210")}});
    // Carries no type, unlike the two safety pushes, just the id of the post.
    delegate.receiveLocalPush({{QStringLiteral("postId"), QStringLiteral("post12345")}});
}

QVariantMap shownFor(RenderContext &context)
{
    // Lives as long as the platform whose list it shows.
    auto *notices = new DeliveredNotifications(context.platform.notifications);
    // The variant holds a bare QObject pointer and does not own the object.
    return {{QStringLiteral("notices"), QVariant::fromValue<QObject *>(notices)}};
}

const ScreenRegistration barWithCount({
    QStringLiteral("shell-notices-bar"),
    bar,
    [](RenderContext &context) {
        deliverSome(context);
        return shownFor(context);
    },
    QSize(390, 28),
});

const ScreenRegistration barEmpty({
    QStringLiteral("shell-notices-bar-empty"),
    bar,
    [](RenderContext &context) { return shownFor(context); },
    QSize(390, 28),
});

const ScreenRegistration listOpen({
    QStringLiteral("shell-notices-list"),
    centre,
    [](RenderContext &context) {
        deliverSome(context);
        return shownFor(context);
    },
    QSize(390, 816),
});

const ScreenRegistration listEmpty({
    QStringLiteral("shell-notices-list-empty"),
    centre,
    [](RenderContext &context) { return shownFor(context); },
    QSize(390, 400),
});

} // namespace SCREENS_FILE
} // namespace
