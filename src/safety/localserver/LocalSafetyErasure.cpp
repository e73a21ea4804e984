#include "LocalSafetyErasure.h"

#include "SafetyServer.h"
#include "session/AccountDeletionRefusal.h"

#include "backend/local/AccountErasure.h"
#include "text/DictionaryReaders.h"

QCoro::Task<bool> hasRunningSafetyAlert(DocumentDatabase &database, const Clock &clock, QString uid)
{
    const QuerySnapshot active = co_await database.getDocuments(
        Query(CollectionPath(safetyserver::incidentsCollection))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("active"), Query::Op::Equal, true));
    const qint64 now = clock.nowMs();
    for (const DocumentSnapshot &incident : active.documents) {
        if (safetyserver::isLive(incident.data, now))
            co_return true;
    }
    co_return false;
}

BackendError safetyAlertClosingRefusal()
{
    return BackendError(ErrorDomain::functions, BackendCode::Aborted,
                        QStringLiteral("Dein SOS-Alarm wird gerade beendet; versuche es in einer Minute erneut."),
                        {{accountDeletion::reasonKey, accountDeletion::alertRunning},
                         {accountDeletion::alertClosingKey, true}});
}

QCoro::Task<> requireNoRunningSafetyAlert(DocumentDatabase &database, const Clock &clock, QString uid)
{
    if (co_await hasRunningSafetyAlert(database, clock, uid))
        throw BackendError(ErrorDomain::functions, BackendCode::Aborted,
                           QStringLiteral("Dein SOS-Alarm läuft noch; das Konto bleibt, bis er beendet ist."),
                           {{accountDeletion::reasonKey, accountDeletion::alertRunning}});
}

namespace {

// The rider's "I'm on it" on other riders' alerts: gone from those that are over; on a running one
// the other contacts still read who takes care, so the name stays there without the account id.
QCoro::Task<> forgetCaretaker(DocumentDatabase *database, const Clock *clock, QString uid)
{
    const QuerySnapshot incidents = co_await database->getDocuments(Query(CollectionPath(safetyserver::incidentsCollection)));
    const qint64 now = clock->nowMs();
    for (const DocumentSnapshot &incident : incidents.documents) {
        const QVariantList caretakers = incident.data.value(QStringLiteral("caretakers")).toList();
        const bool running = safetyserver::isLive(incident.data, now);
        QVariantList kept;
        for (const QVariant &caretaker : caretakers) {
            const QVariantMap entry = caretaker.toMap();
            if (str(entry, QStringLiteral("uid")) != uid)
                kept.append(caretaker);
            else if (running)
                kept.append(QVariantMap{{QStringLiteral("label"), entry.value(QStringLiteral("label"))}});
        }
        if (kept != caretakers)
            co_await database->update(incident.path, {{QStringLiteral("caretakers"), kept}});
    }
}

QCoro::Task<> eraseSafety(DocumentDatabase *database, const Clock *clock, QString uid)
{
    // An alert raised after the deletion's first look (a relayed packet, say) keeps everything too:
    // the refusal stops the deletion before the record and the login go, so it can be asked again.
    co_await requireNoRunningSafetyAlert(*database, *clock, uid);
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyRides"), QStringLiteral("ownerUid"), uid);
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("safetyContacts"), QStringLiteral("ownerUid"), uid);
    co_await database->deleteDocument(DocumentPath(QStringLiteral("safetyProfiles"), uid));
    // None of them runs (checked above).
    co_await erasure::deleteWhereEqual(*database, safetyserver::incidentsCollection, QStringLiteral("ownerUid"), uid);
    co_await erasure::deleteWhereEqual(*database, safetyserver::receiptsCollection, QStringLiteral("recipientUid"), uid);
    co_await forgetCaretaker(database, clock, uid);
}

} // namespace

void registerLocalSafetyErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock)
{
    erasure.addCheck([database = &database, clock = &clock](QString uid) {
        return requireNoRunningSafetyAlert(*database, *clock, uid);
    });
    erasure.add(QStringLiteral("safety"), [database = &database, clock = &clock](QString uid) {
        return eraseSafety(database, clock, uid);
    });
}
