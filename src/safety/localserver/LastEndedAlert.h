#pragma once

#include <QString>
#include <qcorotask.h>

#include <optional>

class DocumentDatabase;

// The moment a rider last ended an alert of their own on the embedded backend: "I am safe" once the
// contacts were alerted, a countdown cancelled, or the phone withdrawing an alert it had relayed
// offline. An incident that ran out on its own counts as no ending.
struct EndedAlert
{
    QString incidentId;
    qint64 endedAtMs = 0; // the server's clock
};

// The rider's latest ended alert that the phone may have passed on as a relay packet: one that
// reached us with its countdown run out or nearly so (safetyserver::answerAllowanceMs), or that a
// relayed packet raised or joined. An alert we confirmed well within its countdown had no packet,
// and its end says nothing about any packet. None when there is no such alert.
QCoro::Task<std::optional<EndedAlert>> lastEndedAlertWithPacket(DocumentDatabase &database, QString uid);
