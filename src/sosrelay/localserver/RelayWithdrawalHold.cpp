#include "RelayWithdrawalHold.h"

#include "LocalRelayFunctions.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/database/Query.h"
#include "localserver/LastEndedAlert.h"
#include "packet/RelayFailure.h"
#include "packet/RelayTransport.h"
#include "text/DictionaryReaders.h"

namespace relayhold {

namespace {

// How soon a release that the store or the safety functions could not serve is tried again.
constexpr qint64 releaseRetryMs = 30'000;

// The longest after an alert's end that one of its packets still passes the age check: made at the
// end by a phone clock the allowance ahead, carried for the carriers' window, handed in the
// allowance late.
constexpr qint64 stalePacketReachMs =
    qint64((RelayTransport::latestAfterCreation + 2 * localrelay::phoneClockAllowanceS) * 1000);

const QString triggerKey = QStringLiteral("trigger");
const QString heldUntilKey = QStringLiteral("heldUntil");

// Where the wait for the withdrawal of an alert that ended at `endedAtMs` begins: at that end, or at
// this run's start when the backend began after it while packets of that alert may still come. The
// phone cannot withdraw while the backend is down.
qint64 waitStart(const RelayServer &server, qint64 endedAtMs)
{
    const bool startedSince = server.startedAtMs > endedAtMs && server.startedAtMs - endedAtMs <= stalePacketReachMs;
    return startedSince ? server.startedAtMs : endedAtMs;
}

// The fields that settle a held packet: what it came to. The request that would have raised it goes
// with the rider's position in it: a raised packet's position lives on in its incident alone.
QVariantMap settledFields(const RelayServer &server, const QString &outcome)
{
    return {{outcomeKey, outcome},
            {QStringLiteral("settledAt"), server.clock.nowMs()},
            {triggerKey, FieldValue::deleteField()}};
}

QCoro::Task<> withdraw(RelayServerPtr server, DocumentPath path)
{
    server->holds.erase(path.id());
    co_await server->database.update(std::move(path), settledFields(*server, withdrawnOutcome));
}

QCoro::Task<> release(RelayServerPtr server, QString packetId);

void scheduleRelease(const RelayServerPtr &server, const QString &packetId, qint64 atMs)
{
    // The timer lives in the server it would keep alive: hold it weakly.
    std::weak_ptr<RelayServer> weak = server;
    server->holds.insert_or_assign(packetId, server->clock.schedule(atMs - server->clock.nowMs(), [weak, packetId] {
        if (RelayServerPtr alive = weak.lock())
            release(alive, packetId);
    }));
}

// Decides a held packet whose wait is over: nothing when its key was withdrawn, otherwise the
// owner's incident. Answers when to look again: a newer end of an alert may have begun a new wait.
QCoro::Task<std::optional<qint64>> settle(RelayServerPtr server, QString packetId)
{
    const DocumentPath path(relayserver::packetsCollection, packetId);
    const DocumentSnapshot record = co_await server->database.getDocument(path);
    if (!record.exists || str(record.data, outcomeKey) != heldOutcome)
        co_return std::nullopt;
    const QString owner = str(record.data, QStringLiteral("ownerUid")).value_or(QString());
    const QString keyId = str(record.data, QStringLiteral("keyId")).value_or(QString());
    DocumentSnapshot key;
    if (isValidPathId(keyId))
        key = co_await server->database.getDocument(DocumentPath(relayserver::keysCollection, keyId));
    if (!key.exists || str(key.data, QStringLiteral("uid")) != owner) {
        co_await withdraw(server, path);
        co_return std::nullopt;
    }
    if (const std::optional<qint64> until =
            co_await withdrawalWaitEnd(server, owner, int64(key.data, QStringLiteral("registeredAt")))) {
        co_await server->database.update(path, {{heldUntilKey, *until}});
        co_return until;
    }

    QString incidentId;
    std::optional<QString> refusal;
    try {
        const QVariant answer = co_await relayserver::raiseIncident(server, owner, record.data.value(triggerKey).toMap());
        incidentId = answer.toMap().value(QStringLiteral("incidentId")).toString();
    } catch (const BackendError &error) {
        // The packet is a real alert until its key is withdrawn: only a refusal that trying again
        // cannot mend (the rider's pass no longer allows an alert, say) settles it unraised.
        if (isTransientRelayFailure(error))
            throw;
        refusal = error.message();
    }
    QVariantMap fields = settledFields(*server, refusal ? refusedOutcome : raisedOutcome);
    fields.insert(QStringLiteral("incidentId"), incidentId);
    if (refusal)
        fields.insert(QStringLiteral("refusal"), *refusal);
    co_await server->database.update(path, std::move(fields));
    co_return std::nullopt;
}

QCoro::Task<> release(RelayServerPtr server, QString packetId)
{
    server->holds.erase(packetId);
    std::optional<qint64> again;
    try {
        again = co_await settle(server, packetId);
    } catch (...) {
        again = server->clock.nowMs() + releaseRetryMs;
    }
    if (again)
        scheduleRelease(server, packetId, *again);
}

} // namespace

QCoro::Task<std::optional<qint64>> withdrawalWaitEnd(RelayServerPtr server, QString owner, qint64 keyEnrolledAtMs)
{
    const std::optional<EndedAlert> ended = co_await lastEndedAlertWithPacket(server->database, owner);
    // Enrolled while that alert ran, a key may have signed its last packets, made after the enrolment.
    if (!ended || keyEnrolledAtMs > ended->endedAtMs)
        co_return std::nullopt;
    const qint64 until = waitStart(*server, ended->endedAtMs) + localrelay::withdrawalWaitMs;
    if (server->clock.nowMs() >= until)
        co_return std::nullopt;
    co_return until;
}

QCoro::Task<> holdPacket(RelayServerPtr server, DocumentPath path, QVariantMap record, QVariantMap trigger, qint64 untilMs)
{
    record.insert(outcomeKey, heldOutcome);
    record.insert(heldUntilKey, untilMs);
    record.insert(triggerKey, std::move(trigger));
    const QString packetId = path.id();
    co_await server->database.set(std::move(path), std::move(record));
    scheduleRelease(server, packetId, untilMs);
}

QCoro::Task<> resumeHeldPackets(RelayServerPtr server)
{
    // The timers of a previous run ended with it; its held packets wait on in the store.
    const QuerySnapshot held = co_await server->database.getDocuments(
        Query(CollectionPath(relayserver::packetsCollection)).where(outcomeKey, Query::Op::Equal, heldOutcome));
    for (const DocumentSnapshot &packet : held.documents) {
        if (server->holds.contains(packet.id))
            continue;
        const qint64 until =
            std::max(int64(packet.data, heldUntilKey), server->startedAtMs + localrelay::withdrawalWaitMs);
        scheduleRelease(server, packet.id, until);
        co_await server->database.update(packet.path, {{heldUntilKey, until}});
    }
}

QCoro::Task<> retireHeldPackets(RelayServerPtr server, QString keyId)
{
    const QuerySnapshot held = co_await server->database.getDocuments(
        Query(CollectionPath(relayserver::packetsCollection))
            .where(QStringLiteral("keyId"), Query::Op::Equal, keyId)
            .where(outcomeKey, Query::Op::Equal, heldOutcome));
    for (const DocumentSnapshot &packet : held.documents)
        co_await withdraw(server, packet.path);
}

} // namespace relayhold
