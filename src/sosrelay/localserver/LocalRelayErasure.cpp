/*
 * Adds the relay's part to account deletion: a check that refuses while a packet is held, and a
 * step that removes the rider's relay data. The step repeats the refusals before its first delete,
 * so a refused deletion leaves this data whole.
 */
#include "LocalRelayErasure.h"

#include "RelayServer.h"
#include "RelayWithdrawalHold.h"
#include "localserver/LocalSafetyErasure.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"
#include "text/DictionaryReaders.h"

namespace {

QCoro::Task<> requireNoHeldPacket(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> packets =
        co_await erasure::whereEqual(*database, relayserver::packetsCollection, QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &packet : packets) {
        if (str(packet.data, relayhold::outcomeKey) == relayhold::heldOutcome)
            throw safetyAlertClosingRefusal();
    }
}

QCoro::Task<> eraseRelay(DocumentDatabase *database, const Clock *clock, QString uid)
{
    co_await requireNoRunningSafetyAlert(*database, *clock, uid);
    co_await requireNoHeldPacket(database, uid);
    // Keys go before packet records. In the reverse order, a second copy arriving between the two
    // deletes would find its key but no record, and could raise a new alert.
    co_await erasure::deleteWhereEqual(*database, relayserver::keysCollection, QStringLiteral("uid"), uid);
    co_await erasure::deleteWhereEqual(*database, relayserver::packetsCollection, QStringLiteral("ownerUid"), uid);
    const QList<DocumentSnapshot> carried =
        co_await erasure::whereEqual(*database, relayserver::packetsCollection, QStringLiteral("relayedBy"), uid);
    for (const DocumentSnapshot &packet : carried)
        co_await database->update(packet.path, {{QStringLiteral("relayedBy"), FieldValue::deleteField()}});
}

} // namespace

void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock)
{
    // The lambdas capture addresses, not copies, and pass them on as arguments, so the coroutines
    // do not depend on the lambda's own lifetime.
    erasure.addCheck([database = &database](QString uid) { return requireNoHeldPacket(database, uid); });
    erasure.add(QStringLiteral("relay"), [database = &database, clock = &clock](QString uid) {
        return eraseRelay(database, clock, uid);
    });
}
