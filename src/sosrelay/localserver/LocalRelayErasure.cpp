#include "LocalRelayErasure.h"

#include "localserver/LocalSafetyErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseRelayKeys(DocumentDatabase *database, QString uid)
{
    if (co_await hasActiveSafetyAlert(*database, uid))
        co_return;
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyRelayKeys"), QStringLiteral("uid"), uid);
}

} // namespace

void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("relay keys"), [database = &database](QString uid) { return eraseRelayKeys(database, uid); });
}
