#include "LocalSafetyErasure.h"

#include "backend/local/AccountErasure.h"

QCoro::Task<bool> hasActiveSafetyAlert(DocumentDatabase &database, QString uid)
{
    const QuerySnapshot running = co_await database.getDocuments(
        Query(CollectionPath(QStringLiteral("safetyIncidents")))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("active"), Query::Op::Equal, true)
            .limit(1));
    co_return !running.isEmpty();
}

namespace {

QCoro::Task<> eraseSafety(DocumentDatabase *database, QString uid)
{
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyRides"), QStringLiteral("ownerUid"), uid);
    if (co_await hasActiveSafetyAlert(*database, uid))
        co_return;
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyContacts"), QStringLiteral("ownerUid"), uid);
    co_await database->deleteDocument(DocumentPath(QStringLiteral("safetyProfiles"), uid));
}

} // namespace

void registerLocalSafetyErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("safety"), [database = &database](QString uid) { return eraseSafety(database, uid); });
}
