#include "LocalRelayErasure.h"

#include "localserver/LocalSafetyErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseRelayKeys(DocumentDatabase *database, const Clock *clock, QString uid)
{
    co_await requireNoRunningSafetyAlert(*database, *clock, uid);
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyRelayKeys"), QStringLiteral("uid"), uid);
}

} // namespace

void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock)
{
    erasure.add(QStringLiteral("relay keys"), [database = &database, clock = &clock](QString uid) {
        return eraseRelayKeys(database, clock, uid);
    });
}
