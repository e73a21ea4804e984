#pragma once

#include "../ScreenRegistry.h"

#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyViewModel.h"

#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/LocalNotificationCenter.h"
#include "testing/FakeLocationService.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QDateTime>

// The safety screens' fixtures: a signed-in rider whose "getSafetyStatus" answers `status`.
namespace safetyfixture {

inline QVariantMap contact(const QString &id, const QString &email, const QString &status)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("email"), email}, {QStringLiteral("status"), status}};
}

// A pass that lets SOS and rides start: name, consent and one confirmed contact.
inline QVariantMap readyStatus()
{
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("profileReady"), true},
            {QStringLiteral("consentAccepted"), true},
            {QStringLiteral("firstName"), QStringLiteral("Mara")},
            {QStringLiteral("lastName"), QStringLiteral("Lindqvist")},
            {QStringLiteral("fallDetectionEnabled"), true},
            {QStringLiteral("fallDetectionOptIn"), true},
            {QStringLiteral("receiveEmergencyAlarms"), true},
            {QStringLiteral("privacyUrl"), QStringLiteral("https://legal.quillmere.example/datenschutz")},
            {QStringLiteral("termsUrl"), QStringLiteral("https://legal.quillmere.example/nutzungsbedingungen")},
            {QStringLiteral("contacts"),
             QVariantList{contact(QStringLiteral("c1"), QStringLiteral("ben.okafor@example.com"), QStringLiteral("CONFIRMED"))}}};
}

// The rider's incident as the status lists it once its countdown is over: its mail accepted, and
// `caretakers` taking care.
inline QVariantMap runningIncident(RenderContext &context, const QVariantList &caretakers = {})
{
    QVariantMap incident{{QStringLiteral("id"), QStringLiteral("Inc7Qm2Lx9Pa4Rt")},
                         {QStringLiteral("dispatchAt"), context.platform.clock->nowMs() - 1000},
                         {QStringLiteral("deliveryState"), QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER")}};
    if (!caretakers.isEmpty())
        incident.insert(QStringLiteral("caretakers"), caretakers);
    return incident;
}

// Signs a rider in and answers the status (and starts of rides) as given.
inline void serve(RenderContext &context, const QVariantMap &status)
{
    awaitFixture(context.platform.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123")));
    TestClock *clock = context.platform.clock;
    context.platform.functions->setHandler(QStringLiteral("getSafetyStatus"),
                                           LocalFunctions::PlainHandler([status, clock](const QVariantMap &, const CallContext &) {
                                               QVariantMap answer = status;
                                               answer.insert(QStringLiteral("serverNow"), clock->nowMs());
                                               return QVariant(answer);
                                           }));
    context.platform.functions->setHandler(
        QStringLiteral("startSafetyRide"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
            return QVariant(QVariantMap{{QStringLiteral("rideId"), QStringLiteral("ride1")}});
        }));
}

// A status model with the served status loaded, for screens the hub would hand its own; it lives as
// long as the application.
inline QVariant loadedModel()
{
    auto *vm = new SafetyViewModel(QCoreApplication::instance());
    awaitFixture(vm->refreshNow());
    return QVariant::fromValue(vm);
}

// A ride monitored from now on.
inline void startRide(RenderContext &context)
{
    context.platform.location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
    context.platform.notifications->presetPermission(Notifications::Permission::Authorized);
    TaskProbe<void> started(RideSafetyMonitor::shared().begin(RideSafetyMonitor::Mode::ride));
    context.platform.clock->advance(0);
    context.platform.location->pushFix(context.platform.location->fixNow(48.2082, 16.3738, 6, 6.4));
    context.platform.clock->advance(1000);
}

} // namespace safetyfixture
