#include "LocalRelayErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseRelayKeys(DocumentDatabase *database, QString uid)
{
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyRelayKeys"), QStringLiteral("uid"), uid);
}

} // namespace

void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("relay keys"), [database = &database](QString uid) { return eraseRelayKeys(database, uid); });
}
