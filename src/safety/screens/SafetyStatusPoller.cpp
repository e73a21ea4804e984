/*
 * Decides when the safety status is fetched again. Changes of model or active state restart a
 * repeating timer with one immediate fetch, and each later round fetches just when something is
 * still open. Two signals of the shared monitor cut in between rounds, under the same condition
 * that polling is active and a model is set.
 */
#include "SafetyStatusPoller.h"

#include "SafetyRules.h"
#include "engine/RideSafetyMonitor.h"

#include "Platform.h"

SafetyStatusPoller::SafetyStatusPoller(QObject *parent) : QObject(parent)
{
    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    connect(&monitor, &RideSafetyMonitor::countdownEndsAtChanged, this, [this, &monitor] {
        // An alert that still exists without a valid end time has left its countdown, so a
        // countdown that merely gets a new end time causes no fetch here.
        if (m_active && m_vm && monitor.hasAlert() && !monitor.countdownEndsAt().isValid())
            m_vm->startRefresh();
    });
    // The server has ended the alert the rider ended here: the status says so at once.
    connect(&monitor, &RideSafetyMonitor::alertStopChanged, this, [this, &monitor] {
        if (m_active && m_vm && monitor.alertStop() == QLatin1String("ENDED"))
            m_vm->startRefresh();
    });
}

void SafetyStatusPoller::setVm(SafetyViewModel *vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    Q_EMIT vmChanged();
    restart();
}

void SafetyStatusPoller::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    restart();
}

void SafetyStatusPoller::restart()
{
    // Stopping comes before the check, so that going inactive or losing the model also ends the
    // old timer.
    m_timer.stop();
    if (!m_active || !m_vm)
        return;
    m_vm->startRefresh();
    m_timer = Platform::current().clock().repeat(intervalMs, [this] { round(); });
}

void SafetyStatusPoller::round()
{
    // The model is held by a QPointer and may be destroyed while the timer keeps running.
    if (!m_vm)
        return;
    const QVariantMap status = m_vm->safety();
    bool invitationOpen = false;
    if (m_followsInvitations) {
        const QVariantList contacts = SafetyRules::contacts(status);
        for (const QVariant &contact : contacts)
            invitationOpen = invitationOpen || SafetyRules::text(contact.toMap(), QStringLiteral("status")) == QLatin1String("INVITED");
    }
    if (invitationOpen || RideSafetyMonitor::shared().hasAlert() || !SafetyRules::incident(status).isEmpty())
        m_vm->startRefresh();
}

#include "moc_SafetyStatusPoller.cpp"
