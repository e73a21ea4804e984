/*
 * Finds the rider's newest ended alert that may have gone out as a relay packet. The query returns
 * the rider's own endings newest first, and a filter on each incident's times and flags picks the
 * first that fits.
 */
#include "LastEndedAlert.h"

#include "SafetyServer.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "text/DictionaryReaders.h"

namespace {

// Either sign is enough: little or no countdown left on arrival, or the flag under
// dueBeforeConfirmedKey.
bool mayHaveRelayPacket(const QVariantMap &incident)
{
    // A trigger's countdown left is its dispatch time less its arrival; a relayed packet's is none.
    return int64(incident, QStringLiteral("dispatchAt")) - int64(incident, QStringLiteral("createdAt"))
               <= safetyserver::answerAllowanceMs
           || safetyserver::isTrue(incident, safetyserver::dueBeforeConfirmedKey);
}

} // namespace

QCoro::Task<std::optional<EndedAlert>> lastEndedAlertWithPacket(DocumentDatabase &database, QString uid)
{
    const QuerySnapshot ended = co_await database.getDocuments(
        Query(CollectionPath(safetyserver::incidentsCollection))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("endReason"), Query::Op::Equal, safetyserver::endedByRider)
            .orderBy(QStringLiteral("endedAt"), Query::Direction::Descending));
    // The order is newest first, so the first match is the latest one.
    for (const DocumentSnapshot &incident : ended.documents) {
        if (mayHaveRelayPacket(incident.data))
            co_return EndedAlert{incident.id, int64(incident.data, QStringLiteral("endedAt"))};
    }
    co_return std::nullopt;
}
