#pragma once

#include "RelayServer.h"

#include "backend/database/DocumentPath.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <optional>

// A relayed packet carries no alert id, and its creation time is the rider's phone clock, so
// nothing in it tells a late packet of the alert its rider has just ended from the first packet of a
// new alert. What does tell them apart is the phone's withdrawal: "I am safe" after a packet went
// out makes the phone drop its relay keys here ("unregisterSafetyRelayKeys") when it has a
// connection, which it has, since its stop reached us. A packet that may be of the ended alert
// therefore waits for that withdrawal (at most localrelay::withdrawalWaitMs after the end, on our
// clock) and is raised unless its key was dropped meanwhile. The relaying phone is told at once that
// the packet was delivered: the held packet is stored, and a restart of the backend resumes it.
namespace relayhold {

// When a packet signed by a key of `owner` enrolled at `keyEnrolledAtMs` may still belong to the
// alert that rider ended last: the moment (our clock) until which it waits for the withdrawal.
// None when it is to be raised now: no ended alert could have had a packet, the key was enrolled
// after that alert reached us (the withdrawal of a packet-making alert drops the key it signed with),
// or the wait is over.
QCoro::Task<std::optional<qint64>> withdrawalWaitEnd(RelayServerPtr server, QString owner, qint64 keyEnrolledAtMs);

// Stores the delivered packet's `record` at `path` as held until `untilMs`, with the request that
// raises it, and schedules its release.
QCoro::Task<> holdPacket(RelayServerPtr server, DocumentPath path, QVariantMap record, QVariantMap trigger, qint64 untilMs);

// Schedules the release of every packet still held, as after a restart.
QCoro::Task<> resumeHeldPackets(RelayServerPtr server);

// The "outcome" of a delivered packet's record: held, raised (or joined an incident), withdrawn
// while it waited, or refused by the safety functions.
inline const QString outcomeKey = QStringLiteral("outcome");
inline const QString heldOutcome = QStringLiteral("held");
inline const QString raisedOutcome = QStringLiteral("raised");
inline const QString withdrawnOutcome = QStringLiteral("withdrawn");
inline const QString refusedOutcome = QStringLiteral("refused");

} // namespace relayhold
