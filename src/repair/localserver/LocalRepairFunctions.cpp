/*
 * Answers repair lookups on the embedded backend and imitates a research that takes time. A lookup
 * checks the caller and the texts, then tries a stored entry, a running request and at last a new
 * request with a timer. When the timer fires, finishResearch searches the knowledge base and
 * writes the outcome into the request document, which is where a waiting client sees it. The
 * handlers share one RepairServer, whose timer map tells running requests from abandoned ones.
 * Seeding and the write rule stand apart and need none of that state.
 */
#include "LocalRepairFunctions.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RandomText.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "vehicles/VehicleCategory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>

namespace {

const QString repairEntriesCollection = QStringLiteral("repairEntries");
const QString repairRequestsCollection = QStringLiteral("repairLookupRequests");
constexpr int repairTextLimit = 80;

// Shared by both handlers and the research timers. `research` maps a request id to its timer and
// lives in memory only, so after a restart the stored requests have no timer here. The pointers
// are not owned.
struct RepairServer
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    std::map<QString, TimerHandle> research;
};

using RepairServerPtr = std::shared_ptr<RepairServer>;

// The four texts of a lookup as the server accepts them.
struct RepairLookupKey
{
    QString category;
    QString brand;
    QString model;
    QString errorCode;

    // One running request per vehicle and code, whatever the letter case.
    QString combination() const { return QStringList{category, brand, model, errorCode}.join(QLatin1Char('|')).toLower(); }
};

// Trims before it measures, so a text of blanks is refused as missing and 80 characters with
// blanks around them still pass. The length counts UTF-16 units. The refusal names the key at
// fault.
QString requiredLookupText(const QVariantMap &request, const QString &key)
{
    const QString text = str(request, key).value_or(QString()).trimmed();
    if (text.isEmpty() || text.size() > repairTextLimit)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist zu lang.").arg(key));
    return text;
}

RepairLookupKey readLookupKey(const QVariantMap &request)
{
    RepairLookupKey key{requiredLookupText(request, QStringLiteral("vehicleCategory")),
                        requiredLookupText(request, QStringLiteral("brand")),
                        requiredLookupText(request, QStringLiteral("model")),
                        requiredLookupText(request, QStringLiteral("errorCode"))};
    if (!VehicleCategory::fromRawValue(key.category))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannte Fahrzeugkategorie."));
    return key;
}

Query exactLookupQuery(const RepairLookupKey &key)
{
    return Query(CollectionPath(repairEntriesCollection))
        .where(QStringLiteral("vehicleCategory"), Query::Op::Equal, key.category)
        .where(QStringLiteral("brand"), Query::Op::Equal, key.brand)
        .where(QStringLiteral("model"), Query::Op::Equal, key.model)
        .where(QStringLiteral("errorCode"), Query::Op::Equal, key.errorCode)
        .limit(1);
}

// Compares more loosely than the exact query: blanks around the stored text and letter case do not
// count. `value` is not trimmed here, and a missing field equals an empty one.
bool sameText(const QVariantMap &data, const QString &field, const QString &value)
{
    return str(data, field).value_or(QString()).trimmed().compare(value, Qt::CaseInsensitive) == 0;
}

QVariantMap pendingAnswer(const QString &requestId, const RepairLookupKey &key)
{
    return {{QStringLiteral("id"), requestId},
            {QStringLiteral("lookupPending"), true},
            {QStringLiteral("vehicleCategory"), key.category},
            {QStringLiteral("brand"), key.brand},
            {QStringLiteral("model"), key.model},
            {QStringLiteral("errorCode"), key.errorCode}};
}

// The combination is stored as a field of its own so that an equality query finds the request in
// any letter case. "requesterUids" starts with the first asker and grows as others join.
QVariantMap requestDocument(const RepairLookupKey &key, const QString &uid, qint64 now)
{
    return {{QStringLiteral("status"), QStringLiteral("queued")},
            {QStringLiteral("combination"), key.combination()},
            {QStringLiteral("vehicleCategory"), key.category},
            {QStringLiteral("brand"), key.brand},
            {QStringLiteral("model"), key.model},
            {QStringLiteral("errorCode"), key.errorCode},
            {QStringLiteral("requesterUid"), uid},
            {QStringLiteral("requesterUids"), QVariantList{uid}},
            {QStringLiteral("createdAtEpochMillis"), now}};
}

// The researched entry for the asked vehicle: what the knowledge base says about the same code of
// the same brand and category, marked as not yet confirmed by the community.
QVariantMap researchedEntry(const QVariantMap &known, const RepairLookupKey &key, qint64 now)
{
    // Only fields the known entry has are copied, so absent ones stay absent instead of becoming
    // null. The vehicle texts come from the key, which lets the next exact lookup of this spelling
    // hit the new entry.
    QVariantMap entry;
    for (const QString &field : {QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("solutionSteps"),
                                 QStringLiteral("difficulty"), QStringLiteral("imageUrl"), QStringLiteral("sourceUrl")}) {
        if (known.contains(field))
            entry.insert(field, known.value(field));
    }
    entry.insert(QStringLiteral("vehicleCategory"), key.category);
    entry.insert(QStringLiteral("brand"), key.brand);
    entry.insert(QStringLiteral("model"), key.model);
    entry.insert(QStringLiteral("errorCode"), key.errorCode);
    entry.insert(QStringLiteral("communityVerified"), false);
    entry.insert(QStringLiteral("researchedAtEpochMillis"), now);
    return entry;
}

QVariantMap requestOutcome(const QString &status, const QString &resultEntryId, qint64 now)
{
    QVariantMap fields{{QStringLiteral("status"), status}, {QStringLiteral("finishedAtEpochMillis"), now}};
    if (!resultEntryId.isEmpty())
        fields.insert(QStringLiteral("resultEntryId"), resultEntryId);
    return fields;
}

QVariantMap requestFailure(const QString &reason, qint64 now)
{
    return {{QStringLiteral("status"), QStringLiteral("failed")},
            {QStringLiteral("lastError"), reason},
            {QStringLiteral("finishedAtEpochMillis"), now}};
}

QVariantMap lookupCountIncrement()
{
    return {{QStringLiteral("lookupCount"), FieldValue::increment(qint64(1))}};
}

QCoro::Task<> finishResearch(RepairServerPtr server, QString requestId)
{
    // Taken out first, so from here on a new lookup no longer joins this request. `requestId` is
    // the coroutine's own copy and stays valid whatever happens to the timer's callback.
    server->research.erase(requestId);
    const DocumentPath path(repairRequestsCollection, requestId);
    DocumentSnapshot request;
    try {
        request = co_await server->database->getDocument(path);
    } catch (...) {
        co_return;
    }
    if (!request.exists)
        co_return;
    const RepairLookupKey key{str(request.data, QStringLiteral("vehicleCategory")).value_or(QString()),
                              str(request.data, QStringLiteral("brand")).value_or(QString()),
                              str(request.data, QStringLiteral("model")).value_or(QString()),
                              str(request.data, QStringLiteral("errorCode")).value_or(QString())};
    const qint64 now = server->clock->nowMs();
    QString failure;
    try {
        const QuerySnapshot entries = co_await server->database->getDocuments(Query(CollectionPath(repairEntriesCollection)));
        std::optional<DocumentSnapshot> sameVehicle;
        std::optional<DocumentSnapshot> sameBrand;
        for (const DocumentSnapshot &entry : entries.documents) {
            if (!sameText(entry.data, QStringLiteral("vehicleCategory"), key.category)
                || !sameText(entry.data, QStringLiteral("brand"), key.brand)
                || !sameText(entry.data, QStringLiteral("errorCode"), key.errorCode)
                || str(entry.data, QStringLiteral("title")).value_or(QString()).isEmpty())
                continue;
            // The first match of each kind wins. Asked for model "X2" with "X1" and "x2" stored,
            // "X1" becomes sameBrand and "x2" sameVehicle, and the same vehicle is preferred
            // below. A further entry of the same model may land in sameBrand, which then goes
            // unused.
            if (sameText(entry.data, QStringLiteral("model"), key.model) && !sameVehicle)
                sameVehicle = entry;
            else if (!sameBrand)
                sameBrand = entry;
        }
        QString resultId;
        // The exact query missed this entry, for instance because of its letter case; its id is
        // reused and no second entry is written.
        if (sameVehicle) {
            resultId = sameVehicle->id;
        } else if (sameBrand) {
            resultId = randomAlphanumeric(20);
            // The entry is stored before the request turns "complete", so a client that reacts to
            // the change can already fetch it.
            co_await server->database->set(DocumentPath(repairEntriesCollection, resultId),
                                           researchedEntry(sameBrand->data, key, now));
        }
        const QString outcome = resultId.isEmpty() ? QStringLiteral("not_found") : QStringLiteral("complete");
        co_await server->database->update(path, requestOutcome(outcome, resultId, now));
    } catch (const BackendError &error) {
        // C++ allows no co_await inside a catch handler, so the reason is carried out and written
        // below. An empty `failure` means success there, which is why an empty message gets a
        // text.
        failure = error.message().isEmpty() ? QStringLiteral("Die Recherche wurde abgebrochen.") : error.message();
    }
    if (failure.isEmpty())
        co_return;
    try {
        co_await server->database->update(path, requestFailure(failure, now));
    } catch (...) {
        // The request stays queued; the rider's lookup ends by its own time-out.
    }
}

void scheduleResearch(const RepairServerPtr &server, const QString &requestId)
{
    // The timer lives in the server it would keep alive: hold it weakly.
    std::weak_ptr<RepairServer> weak = server;
    server->research.insert_or_assign(requestId, server->clock->schedule(LocalRepair::researchDelayMs, [weak, requestId] {
        // Passing the locked pointer on keeps the server alive until the research coroutine ends,
        // although nobody awaits it.
        if (RepairServerPtr alive = weak.lock())
            finishResearch(alive, requestId);
    }));
}

QCoro::Task<QVariant> getRepairLookup(RepairServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const RepairLookupKey key = readLookupKey(request);
    const QuerySnapshot stored = co_await server->database->getDocuments(exactLookupQuery(key));
    if (!stored.isEmpty()) {
        // The id is the document's name, which seeding takes out of the fields, so it is put back
        // for the client.
        QVariantMap answer = stored.documents.first().data;
        answer.insert(QStringLiteral("id"), stored.documents.first().id);
        co_return answer;
    }
    const QuerySnapshot running = co_await server->database->getDocuments(
        Query(CollectionPath(repairRequestsCollection)).where(QStringLiteral("combination"), Query::Op::Equal, key.combination()));
    for (const DocumentSnapshot &document : running.documents) {
        // Both tests are needed: a request left "queued" by an earlier run has no timer and would
        // never finish, so the caller gets a new one instead of waiting for it.
        if (str(document.data, QStringLiteral("status")) == QStringLiteral("queued") && server->research.contains(document.id)) {
            // Its askers alone follow a request: this one joins them.
            co_await server->database->update(document.path, {{QStringLiteral("requesterUids"), FieldValue::arrayUnion(QVariantList{uid})}});
            co_return pendingAnswer(document.id, key);
        }
    }
    const QString requestId = randomAlphanumeric(20);
    // The document comes before the timer and the answer: finishResearch gives up when it is
    // missing, and the client may start listening as soon as it has the id.
    co_await server->database->set(DocumentPath(repairRequestsCollection, requestId),
                                   requestDocument(key, uid, server->clock->nowMs()));
    scheduleResearch(server, requestId);
    co_return pendingAnswer(requestId, key);
}

QCoro::Task<QVariant> trackRepairLookup(RepairServerPtr server, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const RepairLookupKey key = readLookupKey(request);
    const QuerySnapshot stored = co_await server->database->getDocuments(exactLookupQuery(key));
    if (!stored.isEmpty())
        co_await server->database->update(stored.documents.first().path, lookupCountIncrement());
    co_return QVariantMap();
}

using RepairHandler = QCoro::Task<QVariant> (*)(RepairServerPtr, QVariantMap, CallContext);

void registerRepairHandler(LocalFunctions &functions, const RepairServerPtr &server, const QString &name, RepairHandler handler)
{
    // The captured shared pointer keeps the server, and with it the timers, alive as long as a
    // handler is registered. Each call hands its coroutine a copy of its own.
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

QCoro::Task<> refuseKnowledgeBaseWrite(WriteBatch::Write write)
{
    const QString collection = write.path.parent().toString();
    if (collection == repairEntriesCollection || collection == repairRequestsCollection)
        throw RuledDocumentDatabase::refused(QStringLiteral("Die Wissensdatenbank schreibt nur der Server."));
    co_return;
}

QVariantMap seedMarker(qint64 now, int count)
{
    return {{QStringLiteral("seededAtEpochMillis"), now}, {QStringLiteral("entries"), count}};
}

QCoro::Task<> seedKnowledgeBase(DocumentDatabase *database, Clock *clock)
{
    // The marker lives outside the collection, so entries deleted after the first seeding do not
    // come back even if the collection is empty.
    const DocumentPath marker(QStringLiteral("localSeeds"), repairEntriesCollection);
    try {
        if ((co_await database->getDocument(marker)).exists)
            co_return;
        QFile file(LocalRepair::knowledgeBaseResource);
        if (!file.open(QIODevice::ReadOnly))
            co_return;
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        const qint64 now = clock->nowMs();
        WriteBatch batch;
        int count = 0;
        for (const QJsonValue &value : entries) {
            QVariantMap entry = value.toObject().toVariantMap();
            // take() removes the id from the fields because it becomes the document's name. An
            // element that is no object, or whose id is missing or no text, yields an empty id and
            // is skipped.
            const QString id = entry.take(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            // JSON knows only doubles: the check time is an integer of the store.
            if (entry.contains(QStringLiteral("lastVerifiedAtEpochMillis")))
                entry.insert(QStringLiteral("lastVerifiedAtEpochMillis"),
                             qint64(entry.value(QStringLiteral("lastVerifiedAtEpochMillis")).toDouble()));
            batch.set(DocumentPath(repairEntriesCollection, id), entry);
            ++count;
        }
        // The marker joins the same batch as the entries, so that one commit writes them together.
        // Its count covers only entries that had an id.
        batch.set(marker, seedMarker(now, count));
        co_await database->commit(std::move(batch));
    } catch (...) {
        // The next start tries again: nothing was written without the marker.
    }
}

} // namespace

void registerLocalRepairFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    auto server = std::make_shared<RepairServer>();
    server->database = &database;
    server->clock = &clock;
    registerRepairHandler(functions, server, QStringLiteral("getRepairLookup"), getRepairLookup);
    registerRepairHandler(functions, server, QStringLiteral("trackRepairLookup"), trackRepairLookup);
}

void registerLocalRepairRules(RuledDocumentDatabase &rules)
{
    rules.addRule([](WriteBatch::Write write, QString) { return refuseKnowledgeBaseWrite(std::move(write)); });
}

void seedLocalRepairKnowledgeBase(DocumentDatabase &database, Clock &clock)
{
    // The task is dropped, so the caller goes on before the seeding is done; both references must
    // outlive it.
    seedKnowledgeBase(&database, &clock);
}
