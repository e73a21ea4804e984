/*
 * Adds a step to the account erasure that takes a user id out of the look-up requests in two
 * passes, first the single field "requesterUid", then the list "requesterUids".
 */
#include "LocalRepairErasure.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> forgetRequester(DocumentDatabase *database, QString uid)
{
    const QString requests = QStringLiteral("repairLookupRequests");
    const QList<DocumentSnapshot> named = co_await erasure::whereEqual(*database, requests, QStringLiteral("requesterUid"), uid);
    for (const DocumentSnapshot &request : named)
        co_await database->update(request.path, {{QStringLiteral("requesterUid"), FieldValue::deleteField()}});
    // A rider who joined a running request stands only in the list, so the first query misses
    // them. arrayRemove takes out this id and leaves the other askers.
    const QuerySnapshot asked = co_await database->getDocuments(
        Query(CollectionPath(requests)).where(QStringLiteral("requesterUids"), Query::Op::ArrayContains, uid));
    for (const DocumentSnapshot &request : asked.documents)
        co_await database->update(request.path, {{QStringLiteral("requesterUids"), FieldValue::arrayRemove(QVariantList{uid})}});
}

} // namespace

void registerLocalRepairErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("repair look-ups"), [database = &database](QString uid) { return forgetRequester(database, uid); });
}
