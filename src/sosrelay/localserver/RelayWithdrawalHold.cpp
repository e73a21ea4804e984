#include "RelayWithdrawalHold.h"

#include "LocalRelayFunctions.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "localserver/LastEndedAlert.h"
#include "packet/RelayFailure.h"
#include "text/DictionaryReaders.h"

namespace relayhold {

namespace {

// How soon a release that the store or the safety functions could not serve is tried again.
constexpr qint64 releaseRetryMs = 30'000;

const QString triggerKey = QStringLiteral("trigger");
const QString heldUntilKey = QStringLiteral("heldUntil");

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
        co_await server->database.update(path, {{outcomeKey, withdrawnOutcome},
                                                {QStringLiteral("settledAt"), server->clock.nowMs()}});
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
    QVariantMap fields{{outcomeKey, refusal ? refusedOutcome : raisedOutcome},
                       {QStringLiteral("incidentId"), incidentId},
                       {QStringLiteral("settledAt"), server->clock.nowMs()}};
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
    if (!ended || keyEnrolledAtMs > ended->raisedAtMs)
        co_return std::nullopt;
    const qint64 until = ended->endedAtMs + localrelay::withdrawalWaitMs;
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
        if (!server->holds.contains(packet.id))
            scheduleRelease(server, packet.id, int64(packet.data, heldUntilKey));
    }
}

} // namespace relayhold
