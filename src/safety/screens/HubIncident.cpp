/*
 * Merges two event sources into one published incident: changes of the monitor's stop state and
 * reloads of the status model. Each handler first adjusts the set of ended ids and then calls
 * update(), which recomputes the record and signals only a real change. The order matters because
 * update() reads that set.
 */
#include "HubIncident.h"

#include "SafetyRules.h"
#include "engine/RideSafetyMonitor.h"

namespace {

bool stopHolds(const QString &alertStop)
{
    return alertStop == QLatin1String("ENDING") || alertStop == QLatin1String("ENDED");
}

} // namespace

HubIncident::HubIncident(QObject *parent) : QObject(parent)
{
    connect(&RideSafetyMonitor::shared(), &RideSafetyMonitor::alertStopChanged, this, [this] {
        if (stopHolds(RideSafetyMonitor::shared().alertStop()))
            noteEnded();
        else
            m_ended.clear();
        update();
    });
}

void HubIncident::setVm(SafetyViewModel *vm)
{
    if (m_vm == vm)
        return;
    disconnect(m_statusConnection);
    m_vm = vm;
    if (vm) {
        // ENDED records nothing here, so an incident whose id first appears after the stop is done
        // stays visible.
        m_statusConnection = connect(vm, &SafetyViewModel::safetyChanged, this, [this] {
            // A status fetched while the stop is still on its way may list the incident still.
            if (RideSafetyMonitor::shared().alertStop() == QLatin1String("ENDING"))
                noteEnded();
            update();
        });
    }
    Q_EMIT vmChanged();
    update();
}

QVariantMap HubIncident::listed() const
{
    return m_vm ? SafetyRules::incident(m_vm->safety()) : QVariantMap();
}

void HubIncident::noteEnded()
{
    const QVariantMap incident = listed();
    if (!incident.isEmpty())
        m_ended.insert(SafetyRules::text(incident, QStringLiteral("id")));
}

void HubIncident::update()
{
    QVariantMap incident = listed();
    // With id "a" remembered, a listed "a" is hidden while "b" passes through.
    if (!incident.isEmpty() && stopHolds(RideSafetyMonitor::shared().alertStop())
        && m_ended.contains(SafetyRules::text(incident, QStringLiteral("id"))))
        incident.clear();
    if (incident == m_incident)
        return;
    m_incident = incident;
    Q_EMIT incidentChanged();
}

#include "moc_HubIncident.cpp"
