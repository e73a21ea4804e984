/*
 * Tracks attached listeners and turns commits into snapshots that are delivered later through the
 * application's event loop. Attaching reads the current state, queues it as the first snapshot and
 * enters a watch in the registry; committed finds the affected watches there and queues their new
 * snapshots. Each watch is shared by the registry, its registration and its queued deliveries, and
 * its active flag decides at delivery time whether the callback still runs. Results are updated
 * when a commit is processed, not when it is delivered, so successive change lists build on each
 * other.
 */
#include "SnapshotListeners.h"

#include "CompiledQuery.h"
#include "DatabaseError.h"
#include "DocumentValues.h"
#include "FailureInjector.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <vector>

struct SnapshotListeners::DocumentWatch
{
    DocumentPath path;
    DocumentListener callback;
    bool active = true;
};

// What is known of one attached query. The rows, last and lastIds fields describe the same result
// and must be replaced together; they may be ahead of what the callback has seen, since deliveries
// wait in the event loop.
struct SnapshotListeners::QueryWatch
{
    std::optional<CompiledQuery> query; // none for a refused listener
    QueryListener callback;
    bool active = true;
    std::vector<CompiledQuery::Row> rows; // the last result, as the query keeps it
    QList<DocumentSnapshot> last;         // the same, as delivered
    QSet<QString> lastIds;
};

// The attached listeners, by the document path or the collection path they watch. Queued deliveries
// hold it weakly: once it is gone (the database was destroyed) nothing more is delivered.
struct SnapshotListeners::Registry
{
    QHash<QString, std::vector<std::shared_ptr<DocumentWatch>>> documents;
    QHash<QString, std::vector<std::shared_ptr<QueryWatch>>> queries;

    // Tolerates a key or watch that is already gone, because fail and refreshed can remove a watch
    // before its registration does. Empty buckets are dropped so that the tables hold only watched
    // paths.
    template <typename Watch>
    static void erase(QHash<QString, std::vector<std::shared_ptr<Watch>>> &buckets, const QString &key,
                      const std::shared_ptr<Watch> &watch)
    {
        const auto bucket = buckets.find(key);
        if (bucket == buckets.end())
            return;
        std::erase(*bucket, watch);
        if (bucket->empty())
            buckets.erase(bucket);
    }

    void remove(const QString &key, const std::shared_ptr<DocumentWatch> &watch) { erase(documents, key, watch); }
    void remove(const QString &key, const std::shared_ptr<QueryWatch> &watch) { erase(queries, key, watch); }
};

template <typename Watch>
ListenerRegistration SnapshotListeners::registrationFor(std::weak_ptr<Registry> registry, QString key,
                                                        std::shared_ptr<Watch> watch)
{
    return ListenerRegistration([registry = std::move(registry), key = std::move(key), watch = std::move(watch)] {
        // Clearing the flag also silences deliveries already queued, which removal from the
        // registry alone would not do. The registry may be gone by now, hence the lock.
        watch->active = false;
        if (const auto strong = registry.lock())
            strong->remove(key, watch);
    });
}

namespace {

// Order counts: the same documents in another sequence are a different result.
bool sameResult(const std::vector<CompiledQuery::Row> &a, const std::vector<CompiledQuery::Row> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || !DocumentValues::identical(a[i].data, b[i].data))
            return false;
    }
    return true;
}

QSet<QString> idsOf(const QList<DocumentSnapshot> &documents)
{
    QSet<QString> ids;
    ids.reserve(documents.size());
    for (const DocumentSnapshot &document : documents)
        ids.insert(document.id);
    return ids;
}

DocumentSnapshot documentSnapshot(const DocumentPath &path, const std::optional<QVariantMap> &data)
{
    return {path.id(), path, data.has_value(), data.value_or(QVariantMap())};
}

} // namespace

SnapshotListeners::SnapshotListeners(DocumentStorage &storage)
    : m_storage(storage), m_registry(std::make_shared<Registry>())
{}

SnapshotListeners::~SnapshotListeners() = default;

// Wraps one callback call for the queue. An error is final, so the flag is cleared before the
// callback runs and later deliveries for this watch do nothing.
SnapshotListeners::Delivery SnapshotListeners::documentDelivery(std::shared_ptr<DocumentWatch> watch,
                                                                DocumentSnapshot snapshot,
                                                                std::optional<BackendError> error)
{
    return [watch = std::move(watch), snapshot = std::move(snapshot), error = std::move(error)] {
        if (!watch->active)
            return;
        if (error)
            watch->active = false;
        watch->callback(snapshot, error);
    };
}

SnapshotListeners::Delivery SnapshotListeners::queryDelivery(std::shared_ptr<QueryWatch> watch, QuerySnapshot snapshot,
                                                             std::optional<BackendError> error)
{
    return [watch = std::move(watch), snapshot = std::move(snapshot), error = std::move(error)] {
        if (!watch->active)
            return;
        if (error)
            watch->active = false;
        watch->callback(snapshot, error);
    };
}

void SnapshotListeners::post(QList<Delivery> deliveries)
{
    if (deliveries.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    Q_ASSERT_X(app, "SnapshotListeners", "listeners need an application object to deliver through its event loop");
    Q_ASSERT(QThread::currentThread() == app->thread());
    // The application object, not this one, is the context: a callback may destroy the database.
    QMetaObject::invokeMethod(
        app,
        [registry = std::weak_ptr<Registry>(m_registry), deliveries = std::move(deliveries)] {
            // Checked before each delivery, not once per event, because a callback earlier in the
            // list may have destroyed the database.
            for (const Delivery &deliver : deliveries) {
                if (registry.expired())
                    return;
                deliver();
            }
        },
        Qt::QueuedConnection);
}

ListenerRegistration SnapshotListeners::addDocumentListener(const DocumentPath &path, DocumentListener listener,
                                                            std::optional<BackendError> refusal)
{
    auto watch = std::make_shared<DocumentWatch>(DocumentWatch{path, std::move(listener)});
    if (!refusal) {
        try {
            // The read comes first, so a failing one leaves nothing registered and falls through
            // to the refusal. Queuing before registering is harmless to the order: the event runs
            // only after control returns to the event loop.
            post({documentDelivery(watch, documentSnapshot(path, m_storage.read(path)), std::nullopt)});
            m_registry->documents[path.toString()].push_back(watch);
            return registrationFor(std::weak_ptr<Registry>(m_registry), path.toString(), watch);
        } catch (const BackendError &error) {
            refusal = error;
        }
    }
    post({documentDelivery(watch, {}, refusal)});
    // A refused watch never enters the registry, so its registration gets an empty one. Cancelling
    // it still clears the flag and suppresses the queued error.
    return registrationFor<DocumentWatch>({}, {}, watch);
}

ListenerRegistration SnapshotListeners::addQueryListener(const Query &query, QueryListener listener,
                                                         std::optional<BackendError> refusal)
{
    auto watch = std::make_shared<QueryWatch>();
    watch->callback = std::move(listener);
    if (!refusal) {
        try {
            // Compiling and the first run may both throw; the watch is registered only after both
            // succeeded, so every watch in the registry has a query to dereference.
            watch->query.emplace(query);
            watch->rows = watch->query->rows(m_storage);
            watch->last = watch->query->snapshots(watch->rows);
            watch->lastIds = idsOf(watch->last);
            post({queryDelivery(watch, {watch->last, changesBetween({}, watch->last)}, std::nullopt)});
            const QString key = query.collection().toString();
            m_registry->queries[key].push_back(watch);
            return registrationFor(std::weak_ptr<Registry>(m_registry), key, watch);
        } catch (const BackendError &error) {
            refusal = error;
        }
    }
    post({queryDelivery(watch, {}, refusal)});
    return registrationFor<QueryWatch>({}, {}, watch);
}

// Brings a watch up to date after a commit and returns its delivery, or nothing when the result
// stayed the same. It first lets the query work out the new rows from the old ones and the
// changes; if that gives none, the query runs again on the storage, which must already hold the
// commit.
std::optional<SnapshotListeners::Delivery> SnapshotListeners::refreshed(const std::shared_ptr<QueryWatch> &watch,
                                                                        const QList<CompiledQuery::Changed> &changes)
{
    std::optional<std::vector<CompiledQuery::Row>> rows = watch->query->updated(watch->rows, changes);
    if (!rows) {
        try {
            rows = watch->query->rows(m_storage);
        } catch (const BackendError &error) {
            // The watch leaves the registry at once so that later commits skip it, but stays
            // active until the error is delivered.
            m_registry->remove(watch->query->collection().toString(), watch);
            return queryDelivery(watch, {}, error);
        }
    }
    // A changed document can match the filters and still fall outside the limit, which leaves the
    // rows as they were.
    if (sameResult(watch->rows, *rows))
        return std::nullopt;
    QList<DocumentSnapshot> documents = watch->query->snapshots(*rows);
    // Must be computed before watch->last is overwritten below, or the change list would be empty.
    QuerySnapshot snapshot{documents, changesBetween(watch->last, documents)};
    watch->rows = std::move(*rows);
    watch->lastIds = idsOf(documents);
    watch->last = std::move(documents);
    return queryDelivery(watch, std::move(snapshot), std::nullopt);
}

// Expects each path at most once and only real changes, as document watches are notified without
// comparing content. Document snapshots are queued ahead of query snapshots.
void SnapshotListeners::committed(const QList<Change> &changes)
{
    QList<Delivery> deliveries;
    QHash<QString, QList<CompiledQuery::Changed>> byCollection;
    for (const Change &change : changes) {
        const auto watchers = m_registry->documents.constFind(change.path.toString());
        if (watchers != m_registry->documents.cend()) {
            for (const auto &watch : *watchers)
                deliveries.append(documentDelivery(watch, documentSnapshot(change.path, change.after), std::nullopt));
        }
        // Grouping by collection lets a query be refreshed once per commit: five changed documents
        // in its collection give at most one snapshot.
        byCollection[change.path.parent().toString()].append({change.path.id(), change.after});
    }

    for (auto collection = byCollection.cbegin(); collection != byCollection.cend(); ++collection) {
        const auto found = m_registry->queries.constFind(collection.key());
        if (found == m_registry->queries.cend())
            continue;
        // A copy: a failing query leaves the bucket while it is walked.
        const std::vector<std::shared_ptr<QueryWatch>> watchers = *found;
        for (const auto &watch : watchers) {
            // Only a changed document that was in the result or matches now can change the result.
            const bool touched =
                std::any_of(collection->cbegin(), collection->cend(), [&](const CompiledQuery::Changed &change) {
                    return watch->lastIds.contains(change.id) || (change.after && watch->query->matches(*change.after));
                });
            if (!touched)
                continue;
            if (auto delivery = refreshed(watch, *collection))
                deliveries.append(std::move(*delivery));
        }
    }
    post(std::move(deliveries));
}

// Ends only the listeners attached now. The watches leave the registry here but stay active until
// the error arrives, so snapshots queued earlier are still delivered first, and cancelling in
// between suppresses the error.
void SnapshotListeners::fail(const QString &pathPattern, BackendCode code)
{
    const BackendError error = databaseError(code, QStringLiteral("listening to \"%1\" was refused").arg(pathPattern));
    QList<Delivery> deliveries;
    // keys() returns a separate list, so take can remove buckets during the loop.
    for (const QString &key : m_registry->documents.keys()) {
        if (!FailureInjector::matches(pathPattern, key))
            continue;
        for (const auto &watch : m_registry->documents.take(key))
            deliveries.append(documentDelivery(watch, {}, error));
    }
    for (const QString &key : m_registry->queries.keys()) {
        if (!FailureInjector::matches(pathPattern, key))
            continue;
        for (const auto &watch : m_registry->queries.take(key))
            deliveries.append(queryDelivery(watch, {}, error));
    }
    post(std::move(deliveries));
}
