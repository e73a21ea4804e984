#include "../ScreenRegistry.h"

#include "testing/FakeLocationService.h"
#include "testing/TestPlatform.h"

#include <QPointer>
#include <QTimer>

namespace {
namespace SCREENS_FILE {

const QUrl speedometer(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SpeedometerView.qml"));
const QSize cardSize{390, 300};

// Showing the speed: access allowed, and a fix of 13.9 m/s (50 km/h) once the card has started
// its updates.
const ScreenRegistration showingSpeed({
    QStringLiteral("safety-speedometer"),
    speedometer,
    [](RenderContext &context) {
        context.platform.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
        QPointer<FakeLocationService> location = context.platform.location;
        QTimer::singleShot(0, location, [location] {
            if (location)
                location->pushFix(location->fixNow(48.2082, 16.3738, 5, 13.9));
        });
        return QVariantMap{};
    },
    cardSize,
});

// Access allowed, no fix yet.
const ScreenRegistration waitingForFix({
    QStringLiteral("safety-speedometer-waiting"),
    speedometer,
    [](RenderContext &context) {
        context.platform.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
        return QVariantMap{};
    },
    cardSize,
});

// The rider has not decided yet: the card asks and explains while the prompt is open.
const ScreenRegistration noPermission({
    QStringLiteral("safety-speedometer-no-permission"),
    speedometer,
    [](RenderContext &) { return QVariantMap{}; },
    cardSize,
});

// A device without any position source: the card says so and asks for nothing.
const ScreenRegistration noSource({
    QStringLiteral("safety-speedometer-no-source"),
    speedometer,
    [](RenderContext &context) {
        context.platform.location->removeSource();
        return QVariantMap{};
    },
    cardSize,
});

} // namespace SCREENS_FILE
} // namespace
