#include "LocalSafetyErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<bool> hasRunningAlert(DocumentDatabase *database, QString uid)
{
    const QuerySnapshot running = co_await database->getDocuments(
        Query(CollectionPath(QStringLiteral("safetyIncidents")))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("active"), Query::Op::Equal, true)
            .limit(1));
    co_return !running.isEmpty();
}

QCoro::Task<> eraseSafety(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> rides =
        co_await erasure::whereEqual(*database, QStringLiteral("safetyRides"), QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &ride : rides)
        co_await database->deleteDocument(ride.path);
    if (co_await hasRunningAlert(database, uid))
        co_return;
    const QList<DocumentSnapshot> contacts =
        co_await erasure::whereEqual(*database, QStringLiteral("safetyContacts"), QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &contact : contacts)
        co_await database->deleteDocument(contact.path);
    co_await database->deleteDocument(DocumentPath(QStringLiteral("safetyProfiles"), uid));
}

} // namespace

void registerLocalSafetyErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("safety"), [database = &database](QString uid) { return eraseSafety(database, uid); });
}
