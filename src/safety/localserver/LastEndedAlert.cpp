#include "LastEndedAlert.h"

#include "SafetyServer.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"

QCoro::Task<std::optional<EndedAlert>> lastEndedAlert(DocumentDatabase &database, QString uid)
{
    const QuerySnapshot ended = co_await database.getDocuments(
        Query(CollectionPath(safetyserver::incidentsCollection))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("endReason"), Query::Op::Equal, safetyserver::endedByRider)
            .orderBy(QStringLiteral("endedAt"), Query::Direction::Descending)
            .limit(1));
    if (ended.isEmpty())
        co_return std::nullopt;
    const DocumentSnapshot &last = ended.documents.first();
    co_return EndedAlert{last.id, last.data.value(QStringLiteral("createdAt")).toLongLong(),
                         last.data.value(QStringLiteral("endedAt")).toLongLong()};
}
