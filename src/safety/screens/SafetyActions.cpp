/*
 * Runs the rider's actions as coroutines on the status model and the ride monitor. The invokable
 * methods are thin starters; the longer sequences sit in static coroutines that take guarded
 * pointers by value, so they do not depend on this object while suspended. Server calls are
 * wrapped in an action given to the model's perform(). After a wait the model pointer is tested
 * before it is used again, because the model may have been destroyed meanwhile.
 */
#include "SafetyActions.h"

#include "SafetyRules.h"

#include "engine/OfflineRelay.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SignedInRider.h"
#include "text/FeatureText.h"

namespace {

// Sends the autoOptIn value the status holds along with the consent, so accepting does not alter
// that choice; a missing value goes out as false.
QVariantMap consentRequest(const QVariantMap &status)
{
    return QVariantMap{{QStringLiteral("autoOptIn"), SafetyRules::flag(status, QStringLiteral("autoOptIn"))},
                       {QStringLiteral("consentVersion"), SafetyViewModel::consentVersion}};
}

QVariantMap stopRequest(const QVariantMap &incident)
{
    return QVariantMap{{QStringLiteral("incidentId"), SafetyRules::text(incident, QStringLiteral("id"))}};
}

} // namespace

SafetyActions::SafetyActions(QObject *parent) : QObject(parent)
{
}

void SafetyActions::setVm(SafetyViewModel *vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    Q_EMIT vmChanged();
}

bool SafetyActions::canStartOffline() const
{
    return OfflineRelay::current().canStartOffline();
}

bool SafetyActions::startSos()
{
    // Without a model the status is empty, so only the relay can still permit the start.
    const QVariantMap status = m_vm ? m_vm->safety() : QVariantMap();
    if (!SafetyRules::flag(status, QStringLiteral("consentAccepted")) && !OfflineRelay::current().canStartOffline())
        return false;
    RideSafetyMonitor::shared().beginAlert();
    return true;
}

void SafetyActions::consentAndStartSos()
{
    // The returned task is dropped on purpose: a QCoro task starts running when called and goes on
    // without being awaited.
    consentAndStart();
}

QCoro::Task<> SafetyActions::consentAndStart()
{
    return consentAndStartOn(m_vm);
}

QCoro::Task<> SafetyActions::consentAndStartOn(Model vm)
{
    if (!vm)
        co_return;
    const QVariantMap request = consentRequest(vm->safety());
    // The captures live in the lambda object, not in the coroutine's frame, so perform() has to
    // keep the action alive until its task ends.
    SafetyViewModel::Action action = [vm, request]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("saveSafetyPreferences"), request);
        // If the model is gone after the call, the consent has been saved but no alert starts.
        if (!vm)
            co_return;
        co_await vm->refreshNow();
        // Comes last: an exception from the call or the reload leaves the action before this
        // point.
        co_await RideSafetyMonitor::shared().begin(RideSafetyMonitor::Mode::alert);
    };
    co_await vm->perform(std::move(action));
}

void SafetyActions::cancelSos()
{
    cancel();
}

QCoro::Task<> SafetyActions::cancel()
{
    return cancelOn(m_vm);
}

QCoro::Task<> SafetyActions::cancelOn(Model vm)
{
    // Read before the first wait, since the account may change while the alert is being cancelled;
    // the stop is then still noted for the rider who asked for it.
    const std::optional<QString> uid = signedInRiderId();
    // Runs before the checks below, so the phone's own alert is ended even without a model, a
    // signed-in rider or a listed incident.
    co_await RideSafetyMonitor::shared().cancelAlert();
    if (!vm || !uid)
        co_return;
    const QVariantMap incident = SafetyRules::incident(vm->safety());
    if (incident.isEmpty())
        co_return;
    const QVariantMap request = stopRequest(incident);
    SafetyViewModel::Action action = [vm, request, rider = *uid]() -> QCoro::Task<> {
        // An exception here skips the note to the monitor, so a stop is recorded only once the
        // call has returned.
        co_await SafetyViewModel::call(QStringLiteral("stopSafetyAlert"), request);
        // The server ended it: the screens say so, also for an alert this phone no longer ran.
        RideSafetyMonitor::shared().noteIncidentStopped(rider, request.value(QStringLiteral("incidentId")).toString());
        if (vm)
            co_await vm->refreshNow();
    };
    co_await vm->perform(std::move(action));
}

// Name and payload are taken by value because the coroutine can outlive the caller's arguments.
QCoro::Task<> SafetyActions::callThenRefresh(Model vm, QString name, QVariantMap payload)
{
    if (!vm)
        co_return;
    SafetyViewModel::Action action = [vm, name, payload]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(name, payload);
        if (vm)
            co_await vm->refreshNow();
    };
    co_await vm->perform(std::move(action));
}

void SafetyActions::run(QString name, QVariantMap payload, bool refresh)
{
    if (refresh) {
        // A null model needs no test here; callThenRefresh() returns at once for it.
        callThenRefresh(m_vm, std::move(name), std::move(payload));
        return;
    }
    if (m_vm)
        m_vm->perform([name, payload]() -> QCoro::Task<> { co_await SafetyViewModel::call(name, payload); });
}

void SafetyActions::saveName(const QString &first, const QString &last)
{
    run(QStringLiteral("saveSafetyPass"), QVariantMap{{QStringLiteral("firstName"), first}, {QStringLiteral("lastName"), last}},
        true);
}

void SafetyActions::requestGuardianConsent(const QString &email)
{
    if (!m_vm)
        return;
    const Model vm = m_vm;
    const QVariantMap payload{{QStringLiteral("email"), email}};
    // The announcement follows only a call that returned without throwing. The status is not
    // reloaded.
    vm->perform([vm, payload]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("inviteSafetyGuardian"), payload);
        if (vm)
            vm->announce(featureText(QStringLiteral("Einladung gesendet."), QStringLiteral("Invitation sent.")));
    });
}

void SafetyActions::inviteContact(const QString &email)
{
    invite(email);
}

QCoro::Task<> SafetyActions::invite(QString email)
{
    return inviteOn(Self(this), m_vm, std::move(email));
}

QCoro::Task<> SafetyActions::inviteOn(Self self, Model vm, QString email)
{
    if (!vm)
        co_return;
    // The message tells whether this invitation failed, not an earlier action.
    vm->clearMessage();
    co_await vm->invite(email);
    // Success is read from the model's message: empty after the wait means no failure was
    // reported. A destroyed model counts as failure.
    const bool succeeded = vm && vm->message().isEmpty();
    // The screen may have closed during the wait; then there is nobody left to signal.
    if (self)
        Q_EMIT self->inviteFinished(succeeded);
}

void SafetyActions::setAudibleAlerts(bool enabled)
{
    run(QStringLiteral("saveEmergencyAlertPreference"), QVariantMap{{QStringLiteral("enabled"), enabled}}, true);
}

void SafetyActions::finishRide()
{
    finishRideOn(m_vm);
}

QCoro::Task<> SafetyActions::finishRideOn(Model vm)
{
    // The monitor finishes first so that the reload fetches a status from after the ride; it also
    // finishes without a model.
    co_await RideSafetyMonitor::shared().finish();
    if (vm)
        co_await vm->refresh();
}

void SafetyActions::setLearningRides(bool enabled)
{
    // Switching off stops the watching at once, even when no model is set and nothing can be
    // saved.
    if (!enabled)
        RideSafetyMonitor::shared().stopWatching();
    if (m_vm)
        m_vm->startAutoOptIn(enabled);
}

#include "moc_SafetyActions.cpp"
