#include "LocalRelayErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseRelayKeys(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> keys =
        co_await erasure::whereEqual(*database, QStringLiteral("safetyRelayKeys"), QStringLiteral("uid"), uid);
    for (const DocumentSnapshot &key : keys)
        co_await database->deleteDocument(key.path);
}

} // namespace

void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("relay keys"), [database = &database](QString uid) { return eraseRelayKeys(database, uid); });
}
