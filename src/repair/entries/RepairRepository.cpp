/*
 * Reads repair entries straight from the document database and turns to a server function only
 * when no stored entry fits a lookup. Each document passes through RepairEntry::read, so callers
 * get complete entries even from patchy data. A lookup the server cannot answer yet comes back as
 * an entry whose id names a request; observeLookupRequest then follows that id, and getRepairEntry
 * can fetch a finished entry by its own id.
 */
#include "RepairRepository.h"

#include "RepairRepositoryError.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

namespace {

const QString entriesCollection = QStringLiteral("repairEntries");

DocumentDatabase &database()
{
    return *Platform::current().backend().database;
}

QVariantMap lookupRequest(VehicleCategory category, const QString &brand, const QString &model, const QString &errorCode)
{
    return {{QStringLiteral("vehicleCategory"), category.rawValue()},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("errorCode"), errorCode}};
}

// Matches the stored spelling exactly, letter case included, unlike the search filter. The keys
// are those lookupRequest writes, so the query and the server call ask about the same four values.
Query exactEntryQuery(const QVariantMap &request)
{
    Query query(CollectionPath{entriesCollection});
    for (const QString &key : {QStringLiteral("vehicleCategory"), QStringLiteral("brand"), QStringLiteral("model"),
                               QStringLiteral("errorCode")})
        query = query.where(key, Query::Op::Equal, request.value(key));
    return query.limit(1);
}

// Tells the server a known entry was looked up; nobody waits for it, and its failure is nobody's.
QCoro::Task<> trackLookup(QVariantMap request)
{
    try {
        Functions &functions = *Platform::current().backend().functions;
        co_await functions.call(QStringLiteral("trackRepairLookup"), std::move(request));
    } catch (...) {
    }
}

} // namespace

QList<RepairEntry> filterRepairEntries(const QList<RepairEntry> &entries, const QString &query,
                                       std::optional<VehicleCategory> category)
{
    const QString needle = query.trimmed().toLower();
    QList<RepairEntry> kept;
    for (const RepairEntry &entry : entries) {
        if (category && entry.vehicleCategory != *category)
            continue;
        // An entry drops out only if none of the four fields contains the needle: " E1 " becomes
        // "e1" and keeps code "E10". An empty needle skips this test.
        if (!needle.isEmpty() && !entry.errorCode.toLower().contains(needle) && !entry.model.toLower().contains(needle)
            && !entry.brand.toLower().contains(needle) && !entry.title.toLower().contains(needle))
            continue;
        kept.append(entry);
    }
    return kept;
}

QCoro::Task<QList<RepairEntry>> RepairRepository::search(QString query, std::optional<VehicleCategory> category) const
{
    const QuerySnapshot snapshot = co_await database().getDocuments(Query(CollectionPath(entriesCollection)));
    QList<RepairEntry> entries;
    entries.reserve(snapshot.size());
    for (const DocumentSnapshot &document : snapshot.documents)
        entries.append(RepairEntry::read(document.id, document.data));
    co_return filterRepairEntries(entries, query, category);
}

QCoro::Task<RepairEntry> RepairRepository::lookupErrorCode(VehicleCategory category, QString brand, QString model,
                                                           QString errorCode) const
{
    const QVariantMap request = lookupRequest(category, brand, model, errorCode);
    const QuerySnapshot found = co_await database().getDocuments(exactEntryQuery(request));
    if (!found.isEmpty()) {
        // The returned task is dropped; a QCoro task starts at once and goes on without it.
        // trackLookup takes the map by value, so its coroutine keeps its own copy after this one
        // has returned.
        trackLookup(request);
        const DocumentSnapshot &document = found.documents.first();
        co_return RepairEntry::read(document.id, document.data);
    }
    Functions &functions = *Platform::current().backend().functions;
    const QVariant answer = co_await functions.call(QStringLiteral("getRepairLookup"), request);
    if (answer.typeId() != QMetaType::QVariantMap)
        throw RepairRepositoryError::invalidResponse();
    const QVariantMap data = answer.toMap();
    // The answer carries its own id: the entry's, or the request's while lookupPending is set.
    // Without a text there the entry gets an empty id.
    co_return RepairEntry::read(str(data, QStringLiteral("id")).value_or(QString()), data);
}

QCoro::Task<std::optional<RepairEntry>> RepairRepository::getRepairEntry(QString id) const
{
    const DocumentSnapshot document = co_await database().getDocument(DocumentPath(entriesCollection, id));
    if (!document.exists)
        co_return std::nullopt;
    co_return RepairEntry::read(document.id, document.data);
}

ListenerRegistration RepairRepository::observeLookupRequest(QString id, std::function<void(const QVariantMap &)> onUpdate,
                                                            std::function<void(const BackendError &)> onError) const
{
    return database().addSnapshotListener(
        DocumentPath(QStringLiteral("repairLookupRequests"), id),
        [onUpdate = std::move(onUpdate), onError = std::move(onError)](const DocumentSnapshot &snapshot,
                                                                       const std::optional<BackendError> &error) {
            // An error ends the handling before the snapshot is looked at. onError may be empty,
            // but onUpdate is called unchecked and must be set. A request document that does not
            // exist is passed over silently.
            if (error) {
                if (onError)
                    onError(*error);
                return;
            }
            if (snapshot.exists)
                onUpdate(snapshot.data);
        });
}
