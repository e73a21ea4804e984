#include "../ScreenRegistry.h"

#include "push/PushDeviceRegistration.h"

#include "device/LocalNotificationCenter.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

const QUrl card(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/push/qml/PushReadinessView.qml"));

QVariantMap shownFor(PushDeviceRegistration &registration)
{
    return {{QStringLiteral("state"), QVariant::fromValue<QObject *>(&registration)}};
}

// No device token and notifications off: every caption and the settings button.
const ScreenRegistration missing({
    QStringLiteral("shell-push-readiness-missing"),
    card,
    [](RenderContext &context) {
        context.platform.notifications->presetPermission(Notifications::Permission::Denied);
        return shownFor(PushDeviceRegistration::shared());
    },
    QSize(390, 260),
    16,
});

// Registered and allowed: the label and the sound caption only.
const ScreenRegistration ready({
    QStringLiteral("shell-push-readiness-ready"),
    card,
    [](RenderContext &context) {
        context.platform.notifications->presetPermission(Notifications::Permission::Authorized);
        PushDeviceRegistration::shared().setApnsReady(true);
        return shownFor(PushDeviceRegistration::shared());
    },
    QSize(390, 260),
    16,
});

} // namespace SCREENS_FILE
} // namespace
