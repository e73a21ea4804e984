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
// out makes that phone drop the one relay key it signed with here ("unregisterSafetyRelayKeys" with
// its "keyId") when it has a connection, which it has, since its stop reached us. A rider's other
// phone keeps its own key, so its alerts are never retired by this one's withdrawal. A packet that
// may be of the ended alert therefore waits for that withdrawal (at most localrelay::withdrawalWaitMs
// after the end, or after this backend's start when it was down meanwhile, on our clock) and is
// raised unless its key was dropped meanwhile. The relaying phone is told at once that the packet was
// delivered: the held packet is stored, and a restart of the backend resumes it.
namespace relayhold {

// When a packet signed by a key of `owner` enrolled at `keyEnrolledAtMs` may still belong to the
// alert that rider ended last: the moment (our clock) until which it waits for the withdrawal.
// None when it is to be raised now: no ended alert could have had a packet, the key was enrolled
// after that alert ended (a phone that made packets of it enrols again only once it has withdrawn
// the key they carry), or the wait is over.
QCoro::Task<std::optional<qint64>> withdrawalWaitEnd(RelayServerPtr server, QString owner, qint64 keyEnrolledAtMs);

// Stores the delivered packet's `record` at `path` as held until `untilMs`, with the request that
// raises it, and schedules its release.
QCoro::Task<> holdPacket(RelayServerPtr server, DocumentPath path, QVariantMap record, QVariantMap trigger, qint64 untilMs);

// Schedules the release of every packet still held, as after a restart: each waits at least
// localrelay::withdrawalWaitMs from this start, since its phone could not withdraw while we were down.
QCoro::Task<> resumeHeldPackets(RelayServerPtr server);

// Retires every packet signed by `keyId` that waits now: its phone withdrew them.
QCoro::Task<> retireHeldPackets(RelayServerPtr server, QString keyId);

// The "outcome" of a delivered packet's record: held, raised (or joined an incident), withdrawn
// while it waited, or refused by the safety functions. Only a held one keeps the request that
// raises it, with the rider's position.
inline const QString outcomeKey = QStringLiteral("outcome");
inline const QString heldOutcome = QStringLiteral("held");
inline const QString raisedOutcome = QStringLiteral("raised");
inline const QString withdrawnOutcome = QStringLiteral("withdrawn");
inline const QString refusedOutcome = QStringLiteral("refused");

} // namespace relayhold
