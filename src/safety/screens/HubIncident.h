#pragma once

#include "engine/SafetyViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The incident the hub and its SOS card show: the one the safety status lists, except one the rider
// has just ended on this phone ("I am safe" on the countdown, or its expiry). The status keeps
// listing such an incident until the server's stop has landed and the status is fetched again;
// shown meanwhile, it would count down and offer "I am safe" for an alert that is over. It shows
// again as soon as the stop fails (refused, or the server unreachable), and an incident the server
// lists under another id is never hidden. Main thread only.
class HubIncident : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The hub's status model; null shows no incident.
    Q_PROPERTY(SafetyViewModel *vm READ vm WRITE setVm NOTIFY vmChanged)
    // The incident record to show; empty while none runs or the listed one was ended here.
    Q_PROPERTY(QVariantMap incident READ incident NOTIFY incidentChanged)

public:
    explicit HubIncident(QObject *parent = nullptr);

    SafetyViewModel *vm() const { return m_vm; }
    void setVm(SafetyViewModel *vm);
    QVariantMap incident() const { return m_incident; }

Q_SIGNALS:
    void vmChanged();
    void incidentChanged();

private:
    QVariantMap listed() const;
    // Remembers the listed incident as ended while the rider's stop is on its way or done.
    void noteEnded();
    void update();

    QPointer<SafetyViewModel> m_vm;
    QMetaObject::Connection m_statusConnection;
    // Ids of incidents the rider ended here, for as long as the monitor says the stop holds.
    QSet<QString> m_ended;
    QVariantMap m_incident;
};
