/*
 * Serves reads, writes and listeners of a document database from one DocumentStorage, doing the
 * work synchronously on the main thread. Single-document writes are wrapped as one-entry batches
 * and, like commit, end in write, which computes the final state of each touched document before
 * handing the net changes to the storage and then to SnapshotListeners. Reads, writes and new
 * listeners ask a shared FailureInjector whether they should fail. Listeners query the same
 * storage, so it has to be updated before they hear of a commit.
 */
#include "LocalDocumentDatabase.h"

#include "CompiledQuery.h"
#include "DatabaseError.h"
#include "DocumentValues.h"
#include "DocumentWrites.h"
#include "LevelDbDocumentStorage.h"
#include "SnapshotListeners.h"
#include "core/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QThread>

namespace {

void assertMainThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

void throwIfInvalid(const DocumentPath &path)
{
    if (!path.isValid())
        throw databaseError(BackendCode::InvalidArgument, path.problem());
}

// A document as a batch sees it while it runs: as stored, then as changed by the batch's writes.
struct Pending
{
    DocumentPath path;
    std::optional<QVariantMap> before;
    std::optional<QVariantMap> after;
    bool beforeUnreadable = false;
};

// Set and Delete are let through without the stored content. Every other kind counts as needing
// it, so a kind added later is refused on an unreadable record unless it is listed here.
bool needsReadableBefore(WriteBatch::Write::Kind kind)
{
    return kind != WriteBatch::Write::Kind::Set && kind != WriteBatch::Write::Kind::Delete;
}

} // namespace

LocalDocumentDatabase::LocalDocumentDatabase(Clock &clock) : LocalDocumentDatabase(clock, makeMemoryDocumentStorage())
{}

// The listeners keep a reference to *m_storage, so m_storage must stay declared before
// m_listeners: it is then built first and destroyed last. The clock is only referenced and must
// outlive the database.
LocalDocumentDatabase::LocalDocumentDatabase(Clock &clock, std::unique_ptr<DocumentStorage> storage)
    : m_clock(clock), m_storage(std::move(storage)), m_listeners(std::make_unique<SnapshotListeners>(*m_storage))
{}

std::unique_ptr<LocalDocumentDatabase> LocalDocumentDatabase::openLevelDb(Clock &clock, const QString &folder,
                                                                          std::optional<DocumentStoreRecovery> *recovery)
{
    return std::make_unique<LocalDocumentDatabase>(clock, openLevelDbDocumentStorage(folder, recovery));
}

// Defined here because the header only forward-declares SnapshotListeners, and unique_ptr needs
// the complete type to delete it.
LocalDocumentDatabase::~LocalDocumentDatabase() = default;

void LocalDocumentDatabase::compact()
{
    assertMainThread();
    m_storage->compact();
}

// A missing document is no error: the snapshot then has its exists flag false and an empty map.
// Exceptions thrown in the body are kept in the task and surface when it is awaited.
QCoro::Task<DocumentSnapshot> LocalDocumentDatabase::getDocument(DocumentPath path)
{
    assertMainThread();
    throwIfInvalid(path);
    if (auto failure = m_failures.take(DatabaseOperation::Read, path.toString()))
        throw *failure;
    const std::optional<QVariantMap> data = m_storage->read(path);
    co_return DocumentSnapshot{path.id(), path, data.has_value(), data.value_or(QVariantMap())};
}

QCoro::Task<QuerySnapshot> LocalDocumentDatabase::getDocuments(Query query)
{
    assertMainThread();
    const CompiledQuery compiled(query);
    if (auto failure = m_failures.take(DatabaseOperation::Read, compiled.collection().toString()))
        throw *failure;
    QuerySnapshot snapshot;
    snapshot.documents = compiled.run(*m_storage);
    snapshot.changes.reserve(snapshot.documents.size());
    // A one-off read has no earlier result, so each document is reported as Added with old index
    // -1; three documents get new indexes 0, 1 and 2.
    for (int i = 0; i < snapshot.documents.size(); ++i)
        snapshot.changes.append({DocumentChange::Type::Added, snapshot.documents.at(i), -1, i});
    co_return snapshot;
}

QCoro::Task<> LocalDocumentDatabase::set(DocumentPath path, QVariantMap data, SetMode mode)
{
    write(WriteBatch().set(std::move(path), std::move(data), mode).writes());
    co_return;
}

QCoro::Task<> LocalDocumentDatabase::update(DocumentPath path, QVariantMap fields)
{
    write(WriteBatch().update(std::move(path), std::move(fields)).writes());
    co_return;
}

QCoro::Task<> LocalDocumentDatabase::deleteDocument(DocumentPath path)
{
    write(WriteBatch().deleteDocument(std::move(path)).writes());
    co_return;
}

QCoro::Task<> LocalDocumentDatabase::commit(WriteBatch batch)
{
    write(batch.writes());
    co_return;
}

void LocalDocumentDatabase::write(const QList<WriteBatch::Write> &writes)
{
    assertMainThread();
    if (writes.size() > WriteBatch::maxWrites) {
        throw databaseError(
            BackendCode::InvalidArgument,
            QStringLiteral("a batch holds at most %1 writes, not %2").arg(WriteBatch::maxWrites).arg(writes.size()));
    }
    // All writes are prepared before injected failures are taken, so a batch rejected here does
    // not use one up.
    QList<WriteBatch::Write> prepared;
    prepared.reserve(writes.size());
    for (const WriteBatch::Write &write : writes)
        prepared.append(DocumentWrites::prepare(write));
    for (const WriteBatch::Write &write : prepared) {
        if (auto failure = m_failures.take(DatabaseOperation::Write, write.path.toString()))
            throw *failure;
    }

    // Every write of the batch runs against the state the earlier ones left; nothing is stored until
    // all of them succeeded.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC);
    // Maps a path to its position in pending, not to a pointer, because appending may move the
    // elements. A second write to a path finds the entry and skips the storage read, so an update
    // after a set sees the set's result.
    QHash<QString, qsizetype> indexOf;
    QList<Pending> pending;
    for (const WriteBatch::Write &write : prepared) {
        const QString key = write.path.toString();
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            Pending state{write.path, std::nullopt, std::nullopt, false};
            try {
                state.before = m_storage->read(write.path);
            } catch (const BackendError &error) {
                // An unreadable record can still be replaced or deleted, which repairs it; later writes
                // of the batch then build on the replacement.
                if (!error.is(ErrorDomain::database, BackendCode::DataLoss) || needsReadableBefore(write.kind))
                    throw;
                state.beforeUnreadable = true;
            }
            state.after = state.before;
            found = indexOf.insert(key, pending.size());
            pending.append(std::move(state));
        }
        Pending &state = pending[*found];
        state.after = DocumentWrites::apply(write, state.after, now);
    }

    QList<DocumentStorage::Change> stored;
    QList<SnapshotListeners::Change> changed;
    for (const Pending &state : pending) {
        // Compares only the first and last state: a document created and deleted within the batch
        // is absent in both and is dropped. An unreadable record always counts as changed;
        // otherwise deleting it would compare absent with absent and leave the damaged record
        // stored.
        const bool same = !state.beforeUnreadable && state.before.has_value() == state.after.has_value()
                          && (!state.after || DocumentValues::identical(*state.before, *state.after));
        if (same)
            continue;
        DocumentStorage::Change change{state.path, state.after};
        // For an unreadable record state.before is empty, just as for a document that did not
        // exist, so it is passed on only when the read succeeded.
        if (!state.beforeUnreadable)
            change.before = state.before;
        stored.append(std::move(change));
        changed.append({state.path, state.before, state.after});
    }
    if (stored.isEmpty())
        return;
    // The storage goes first: if it throws, no listener is told, and a query that has to be run
    // again in committed must find the new data.
    m_storage->apply(stored);
    m_listeners->committed(changed);
}

// Problems are not thrown here but handed on as a refusal, which reaches the listener through its
// callback.
ListenerRegistration LocalDocumentDatabase::addSnapshotListener(DocumentPath path, DocumentListener listener)
{
    assertMainThread();
    std::optional<BackendError> refusal;
    if (!path.isValid())
        refusal = databaseError(BackendCode::InvalidArgument, path.problem());
    else
        refusal = m_failures.take(DatabaseOperation::Listen, path.toString());
    return m_listeners->addDocumentListener(path, std::move(listener), std::move(refusal));
}

// With an invalid collection path no injected failure is looked up. A BackendError from compiling
// or running the query also arrives through the callback.
ListenerRegistration LocalDocumentDatabase::addSnapshotListener(Query query, QueryListener listener)
{
    assertMainThread();
    std::optional<BackendError> refusal;
    if (query.collection().isValid())
        refusal = m_failures.take(DatabaseOperation::Listen, query.collection().toString());
    return m_listeners->addQueryListener(query, std::move(listener), std::move(refusal));
}

// Patterns are matched against the document path for document operations and against the
// collection path for queries. A Listen failure acts when a listener is attached; failListeners
// ends those already attached.
void LocalDocumentDatabase::injectFailure(DatabaseOperation operation, const QString &pathPattern, BackendCode code,
                                          int count)
{
    m_failures.add(operation, pathPattern, code, count);
}

void LocalDocumentDatabase::clearInjectedFailures()
{
    m_failures.clear();
}

void LocalDocumentDatabase::failListeners(const QString &pathPattern, BackendCode code)
{
    m_listeners->fail(pathPattern, code);
}
