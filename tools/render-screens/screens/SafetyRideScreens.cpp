#include "SafetyFixture.h"

#include "../FixtureWait.h"

#include "engine/RideLog.h"

#include "device/Settings.h"
#include "testing/FakeMotionService.h"
#include "testing/InMemorySettings.h"

namespace {
namespace SCREENS_FILE {

using namespace safetyfixture;

const QUrl rideSettings(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyRideView.qml"));
const QUrl rideLog(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/RideLogView.qml"));
const QUrl rideCard(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/RideStatusCard.qml"));
const QSize tall{390, 1900};

// The ride settings before the consent: the local consent switch and the start hint.
const ScreenRegistration settings({
    QStringLiteral("safety-ride-settings"),
    rideSettings,
    [](RenderContext &context) {
        QVariantMap status = readyStatus();
        status.remove(QStringLiteral("consentAccepted"));
        status.insert(QStringLiteral("fallDetectionEnabled"), false);
        serve(context, status);
        return QVariantMap{{QStringLiteral("vm"), loadedModel()}};
    },
    tall,
});

// The rider's alert runs: it comes first with its "I am safe", and no ride can start.
const ScreenRegistration alertRunning({
    QStringLiteral("safety-ride-settings-alert-running"),
    rideSettings,
    [](RenderContext &context) {
        QVariantMap status = readyStatus();
        status.insert(QStringLiteral("incident"), runningIncident(context));
        serve(context, status);
        return QVariantMap{{QStringLiteral("vm"), loadedModel()}};
    },
    tall,
});

// A device without motion sensors: fall detection cannot be switched on.
const ScreenRegistration noSensor({
    QStringLiteral("safety-ride-settings-no-sensor"),
    rideSettings,
    [](RenderContext &context) {
        context.platform.motion->setDeviceMotionAvailable(false);
        context.platform.motion->setAccelerometerAvailable(false);
        serve(context, readyStatus());
        return QVariantMap{{QStringLiteral("vm"), loadedModel()}};
    },
    tall,
});

// The active-ride card during a ride with its live check.
const ScreenRegistration card({
    QStringLiteral("safety-ride-status-card"),
    rideCard,
    [](RenderContext &context) {
        serve(context, readyStatus());
        startRide(context);
        return QVariantMap{};
    },
    QSize{390, 260},
});

// No ride logged yet.
const ScreenRegistration emptyLog({
    QStringLiteral("safety-ride-log-empty"),
    rideLog,
    [](RenderContext &) { return QVariantMap{}; },
});

// Three rides on the device.
const ScreenRegistration log({
    QStringLiteral("safety-ride-log"),
    rideLog,
    [](RenderContext &context) {
        const QDateTime day(QDate(2026, 5, 3), QTime(14, 7), Qt::UTC);
        const QList<RideRecord> rides{{day, 1530, 12345.6, 13.9}, {day.addDays(-1), 640, 4200, 11.2}, {day.addDays(-3), 40, 300, 8}};
        const QString rider = awaitFixture(context.platform.auth->createAccount(QStringLiteral("mara@example.com"),
                                                                                QStringLiteral("secret-123")))
                                  .uid;
        context.platform.settings->setValue(RideLog::keyFor(rider), RideLog::encode(rides));
        return QVariantMap{};
    },
});

} // namespace SCREENS_FILE
} // namespace
