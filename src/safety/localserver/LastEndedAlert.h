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
    qint64 raisedAtMs = 0; // when the alert reached us, on the server's clock
    qint64 endedAtMs = 0;  // the server's clock
};

// The rider's latest ended alert; none when the rider never ended one.
QCoro::Task<std::optional<EndedAlert>> lastEndedAlert(DocumentDatabase &database, QString uid);
