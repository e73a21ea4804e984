#include "LocalRepairErasure.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> forgetRequester(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> requests =
        co_await erasure::whereEqual(*database, QStringLiteral("repairLookupRequests"), QStringLiteral("requesterUid"), uid);
    for (const DocumentSnapshot &request : requests)
        co_await database->update(request.path, {{QStringLiteral("requesterUid"), FieldValue::deleteField()}});
}

} // namespace

void registerLocalRepairErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("repair look-ups"), [database = &database](QString uid) { return forgetRequester(database, uid); });
}
