#include "SafetyFixture.h"

#include "../FixtureWait.h"

#include "engine/RunningRide.h"
#include "engine/SignedInRider.h"

namespace {
namespace SCREENS_FILE {

using namespace safetyfixture;

const QUrl hub(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyView.qml"));

// A new rider: nothing set up, the SOS button neutral with its hint.
const ScreenRegistration notSetUp({
    QStringLiteral("safety-hub-not-set-up"),
    hub,
    [](RenderContext &context) {
        serve(context, {{QStringLiteral("enabled"), true}});
        return QVariantMap{};
    },
});

// Everything in place: the red SOS button and "Start ride".
const ScreenRegistration ready({
    QStringLiteral("safety-hub-ready"),
    hub,
    [](RenderContext &context) {
        serve(context, readyStatus());
        return QVariantMap{};
    },
});

// A ride runs: the active-ride card with its live check above the SOS button.
const ScreenRegistration riding({
    QStringLiteral("safety-hub-ride-active"),
    hub,
    [](RenderContext &context) {
        serve(context, readyStatus());
        startRide(context);
        return QVariantMap{};
    },
});

// The app ended during the last ride: the hub says that ride has ended.
const ScreenRegistration rideInterrupted({
    QStringLiteral("safety-hub-ride-interrupted"),
    hub,
    [](RenderContext &context) {
        serve(context, readyStatus());
        RunningRide{signedInRiderId().value_or(QString())}.store();
        return QVariantMap{};
    },
});

// A short tap on the SOS button: "SOS jetzt auslösen?" over the dimmed hub.
const ScreenRegistration sosConfirmation({
    QStringLiteral("safety-hub-sos-confirmation"),
    hub,
    [](RenderContext &context) {
        serve(context, readyStatus());
        return QVariantMap{{QStringLiteral("confirmingSos"), true}};
    },
});

// An alert runs: the way back to it, and the card's incident face with who takes care.
const ScreenRegistration alerting({
    QStringLiteral("safety-hub-alert-running"),
    hub,
    [](RenderContext &context) {
        QVariantMap status = readyStatus();
        status.insert(QStringLiteral("incident"),
                      runningIncident(context, {QVariantMap{{QStringLiteral("label"), QStringLiteral("Ben")}}}));
        serve(context, status);
        return QVariantMap{};
    },
});

// The rider said "I am safe" and the server ended the alert: the ready face again, with the word
// that the alert has ended.
const ScreenRegistration alertEnded({
    QStringLiteral("safety-hub-alert-ended"),
    hub,
    [](RenderContext &context) {
        serve(context, readyStatus());
        context.platform.functions->setHandler(
            QStringLiteral("triggerSafetyAlert"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("Inc7Qm2Lx9Pa4Rt")}});
            }));
        context.platform.functions->setHandler(
            QStringLiteral("stopSafetyAlert"),
            LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(QVariantMap{}); }));
        context.platform.location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
        context.platform.notifications->presetPermission(Notifications::Permission::Authorized);
        TaskProbe<void> started(RideSafetyMonitor::shared().begin(RideSafetyMonitor::Mode::alert));
        context.platform.clock->advance(0);
        awaitFixture(RideSafetyMonitor::shared().cancelAlert());
        return QVariantMap{};
    },
});

} // namespace SCREENS_FILE
} // namespace
