/*
 * Stands in front of another document database and runs registered rules around its reads and
 * writes. Writes pass the batch rules and then the single-write rules before they go through;
 * reads pass the read rules first, and the result rules then reshape what came back. A listener's
 * snapshots queue in its CheckedListener, are checked and reshaped one by one, and are delivered
 * only if they show the reader a change. Dependencies send the last snapshot through again when
 * other data changes. The caller's uid is taken once, when an operation starts or a listener is
 * attached.
 */
#include "RuledDocumentDatabase.h"

#include "backend/Auth.h"
#include "backend/database/DocumentValues.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

RuledDocumentDatabase::RuledDocumentDatabase(std::unique_ptr<DocumentDatabase> inner, const Auth &auth)
    : m_inner(std::move(inner)), m_auth(auth)
{
}

// Listener coroutines share this flag and test it after each wait, before they touch the database
// object again.
RuledDocumentDatabase::~RuledDocumentDatabase()
{
    *m_alive = false;
}

// One listener: removed by its registration or by a refusal, attached once its first check passed;
// each snapshot of the database underneath waits in `pending` until the check before it passed.
struct RuledDocumentDatabase::CheckedListener
{
    // Only the snapshot matching the listener's kind is filled in; the other stays empty.
    struct Pending
    {
        DocumentSnapshot document;
        QuerySnapshot query;
        std::optional<BackendError> error;
    };

    // Either the document path or the query is set, never both; attachChecked() and
    // deliverChecked() tell the two kinds of listener apart by it.
    Read read;
    // The rider who attached the listener: its checks are theirs, whoever signs in later.
    QString caller;
    // Goes from false to true once and never back, so a coroutine that finds it set after a wait
    // can simply stop.
    bool removed = false;
    // True while a deliverChecked() loop runs for this listener. Whoever adds to `pending`
    // meanwhile leaves the entry to that loop; a second loop could overtake the first and break
    // the order.
    bool delivering = false;
    QList<Pending> pending;
    // The snapshot underneath that was last taken from `pending`, to be shown again when something a
    // rule rests on changed; none before the first.
    std::optional<Pending> lastRead;
    // What the reader was last given, as the rules showed it; none before the first snapshot.
    std::optional<DocumentSnapshot> lastDocument;
    // Optional, because an empty list is a result too: a first snapshot without documents must
    // still be delivered.
    std::optional<QList<DocumentSnapshot>> lastDocuments;
    ListenerRegistration inner;
    DocumentListener documentListener;
    QueryListener queryListener;

    // Whether `next` (as shown) tells the reader something: a change of a field the reader may see,
    // a document that came or went. A snapshot whose only changes lie in fields left out for this
    // reader would tell that, and when, someone changed them. Remembers what is delivered; a query's
    // changes are counted against the reader's previous snapshot, not the one underneath.
    bool showsChange(Pending &next)
    {
        // An error is passed on without changing what the reader is remembered to have seen.
        if (next.error)
            return true;
        if (documentListener) {
            if (lastDocument && lastDocument->exists == next.document.exists
                && DocumentValues::identical(lastDocument->data, next.document.data))
                return false;
            lastDocument = next.document;
            return true;
        }
        // Before the first delivery this is empty, so the changes are counted from nothing.
        const QList<DocumentSnapshot> before = lastDocuments.value_or(QList<DocumentSnapshot>());
        next.query.changes = changesBetween(before, next.query.documents);
        // The order is compared as well, since the same documents in another order are news to the
        // reader even when no change is listed.
        if (lastDocuments && next.query.changes.isEmpty() && sameOrder(before, next.query.documents))
            return false;
        lastDocuments = next.query.documents;
        return true;
    }

    static bool sameOrder(const QList<DocumentSnapshot> &a, const QList<DocumentSnapshot> &b)
    {
        // With both ends given, lists of different length compare as unequal instead of reading
        // past the shorter one.
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const DocumentSnapshot &x, const DocumentSnapshot &y) { return x.path == y.path; });
    }

    void deliver(const Pending &next) const
    {
        if (documentListener)
            documentListener(next.document, next.error);
        else
            queryListener(next.query, next.error);
    }
};

void RuledDocumentDatabase::addRule(Rule rule)
{
    m_rules.append(std::move(rule));
}

void RuledDocumentDatabase::addBatchRule(BatchRule rule)
{
    m_batchRules.append(std::move(rule));
}

void RuledDocumentDatabase::addReadRule(ReadRule rule)
{
    m_readRules.append(std::move(rule));
}

void RuledDocumentDatabase::addResultRule(ResultRule rule, WithheldFields withheld)
{
    // `withheld` may be left empty; the rule then still reshapes results but adds no field to
    // those refuseWithheldTerms() turns down.
    m_resultRules.append(std::move(rule));
    if (withheld)
        m_withheld.append(std::move(withheld));
}

void RuledDocumentDatabase::dropRemoved(QList<std::weak_ptr<CheckedListener>> &listeners)
{
    // The table holds listeners weakly, so entries outlive their listeners until this sweep.
    listeners.removeIf([](const std::weak_ptr<CheckedListener> &listener) {
        const std::shared_ptr<CheckedListener> state = listener.lock();
        return !state || state->removed;
    });
}

void RuledDocumentDatabase::addDependency(const CollectionPath &collection, Dependents dependents)
{
    // The first snapshot is what stands already, which every read so far has seen.
    auto first = std::make_shared<bool>(true);
    // Watches the database underneath directly, so no rule applies to this listener. `dependents`
    // returns the uids of the riders whose listeners a changed document affects.
    m_dependencies.push_back(m_inner->addSnapshotListener(
        Query(collection), [this, first, dependents = std::move(dependents)](const QuerySnapshot &snapshot,
                                                                             const std::optional<BackendError> &error) {
            // An error returns before the exchange runs, so it does not use up the skip meant for
            // the first snapshot.
            if (error || std::exchange(*first, false))
                return;
            QStringList readers;
            for (const DocumentChange &change : snapshot.changes)
                readers += dependents(change.document);
            // A rider named by several changes in one snapshot has their listeners gone through
            // once, not once per change.
            readers.removeDuplicates();
            showAgain(readers);
        }));
}

void RuledDocumentDatabase::showAgain(const QStringList &readers)
{
    for (const QString &reader : readers) {
        const auto found = m_listenersByCaller.find(reader);
        if (found == m_listenersByCaller.end())
            continue;
        dropRemoved(*found);
        // Walks a copy, because deliverChecked() may call a listener at once, and that listener
        // may attach or remove others and so alter the table.
        const QList<std::weak_ptr<CheckedListener>> live = *found;
        if (live.isEmpty())
            m_listenersByCaller.erase(found);
        for (const std::weak_ptr<CheckedListener> &listener : live) {
            const std::shared_ptr<CheckedListener> state = listener.lock();
            // Snapshots still waiting are checked after this change anyway; the one being checked
            // now may have been read before it, so it goes through once more.
            if (!state || !state->lastRead || !state->pending.isEmpty())
                continue;
            // This is the snapshot as it came from underneath, before the result rules. A field
            // hidden last time can therefore appear now, and one shown before can go.
            CheckedListener::Pending again = *state->lastRead;
            // The old changes were already dealt with; showsChange() counts new ones against what
            // the reader last saw.
            again.query.changes.clear();
            state->pending.append(std::move(again));
            if (!state->delivering)
                deliverChecked(this, m_alive, state);
        }
    }
}

BackendError RuledDocumentDatabase::refused(const QString &message)
{
    return BackendError(ErrorDomain::database, BackendCode::PermissionDenied, message);
}

QString RuledDocumentDatabase::callerUid() const
{
    // With nobody signed in the rules get an empty uid and have to decide on that.
    const std::optional<AuthAccount> account = m_auth.currentAccount();
    return account ? account->uid : QString();
}

// Leaving a field out of the result is not enough: a query for documents whose hidden field is
// above 100 would reveal, by what it returns, which ones are. Such a query is refused before it
// runs, and so is ordering by the field, which would reveal how the values compare.
void RuledDocumentDatabase::refuseWithheldTerms(const Query &query) const
{
    QSet<QString> withheld;
    for (const WithheldFields &fields : m_withheld)
        withheld.unite(fields(query.collection()));
    if (withheld.isEmpty())
        return;
    // A dotted path ("location.lat") reads inside its top-level field.
    const auto isWithheld = [&withheld](const QString &field) { return withheld.contains(field.section(u'.', 0, 0)); };
    const QList<Query::Filter> &filters = query.filters();
    const QList<Query::Order> &orders = query.orders();
    if (std::any_of(filters.cbegin(), filters.cend(), [&](const Query::Filter &filter) { return isWithheld(filter.field); })
        || std::any_of(orders.cbegin(), orders.cend(), [&](const Query::Order &order) { return isWithheld(order.field); }))
        throw refused(QStringLiteral("A query may not filter or order by a field its reader may not be shown."));
}

QCoro::Task<> RuledDocumentDatabase::checkRead(Read read, QString uid)
{
    if (read.query)
        refuseWithheldTerms(*read.query);
    // Works on a copy, as a rule may suspend and addReadRule() could change the member list
    // meanwhile. A rule refuses by throwing, which skips the rules after it.
    const QList<ReadRule> rules = m_readRules;
    for (const ReadRule &rule : rules)
        co_await rule(read, uid);
}

QCoro::Task<DocumentSnapshot> RuledDocumentDatabase::shown(DocumentSnapshot snapshot, QString uid)
{
    const QList<ResultRule> rules = m_resultRules;
    // Rules run in the order they were added, each on what the one before it returned.
    for (const ResultRule &rule : rules) {
        const QList<DocumentSnapshot> documents = co_await rule({snapshot}, uid);
        snapshot = documents.value(0, snapshot);
    }
    co_return snapshot;
}

// The documents of the result and of its changes pass the rules together, then go back in place.
QCoro::Task<QuerySnapshot> RuledDocumentDatabase::shown(QuerySnapshot snapshot, QString uid)
{
    const QList<ResultRule> rules = m_resultRules;
    if (rules.isEmpty())
        co_return snapshot;
    QList<DocumentSnapshot> documents = snapshot.documents;
    // The changes carry document snapshots of their own, which would otherwise reach the reader
    // unreshaped. With 3 documents and 2 changes the list has 5 entries: 0 to 2 for the result, 3
    // and 4 for the changes.
    for (const DocumentChange &change : std::as_const(snapshot.changes))
        documents.append(change.document);
    for (const ResultRule &rule : rules)
        documents = co_await rule(documents, uid);
    // Documents go back by position, so a rule must return as many as it was given, in the same
    // order. A differing count fails the read.
    if (documents.size() != snapshot.documents.size() + snapshot.changes.size())
        throw BackendError(ErrorDomain::database, BackendCode::Internal, QStringLiteral("The read could not be checked."));
    qsizetype next = 0;
    for (DocumentSnapshot &document : snapshot.documents)
        document = documents.at(next++);
    for (DocumentChange &change : snapshot.changes)
        change.document = documents.at(next++);
    co_return snapshot;
}

// Completes only if no rule threw. The callers wait for it before they touch the database
// underneath, so a refused write leaves nothing behind.
QCoro::Task<> RuledDocumentDatabase::check(QList<WriteBatch::Write> writes)
{
    // Taken before the first wait, so a sign-out or another sign-in during the checks does not
    // change whose rights are judged.
    const QString uid = callerUid();
    const QList<BatchRule> batchRules = m_batchRules;
    for (const BatchRule &rule : batchRules)
        co_await rule(writes, uid);
    const QList<Rule> rules = m_rules;
    for (const WriteBatch::Write &write : writes) {
        for (const Rule &rule : rules)
            co_await rule(write, uid);
    }
}

QCoro::Task<DocumentSnapshot> RuledDocumentDatabase::getDocument(DocumentPath path)
{
    if (!checksReads())
        co_return co_await m_inner->getDocument(std::move(path));
    // One uid serves both the check before the read and the reshaping after it, even if the
    // signed-in rider changes in between.
    const QString uid = callerUid();
    Read read{path, std::nullopt};
    co_await checkRead(std::move(read), uid);
    DocumentSnapshot snapshot = co_await m_inner->getDocument(std::move(path));
    co_return co_await shown(std::move(snapshot), uid);
}

QCoro::Task<QuerySnapshot> RuledDocumentDatabase::getDocuments(Query query)
{
    if (!checksReads())
        co_return co_await m_inner->getDocuments(std::move(query));
    const QString uid = callerUid();
    Read read{std::nullopt, query};
    co_await checkRead(std::move(read), uid);
    QuerySnapshot snapshot = co_await m_inner->getDocuments(std::move(query));
    co_return co_await shown(std::move(snapshot), uid);
}

QCoro::Task<> RuledDocumentDatabase::set(DocumentPath path, QVariantMap data, SetMode mode)
{
    // The rules tell a merge from a full replacement by this kind alone.
    const auto kind = mode == SetMode::Merge ? WriteBatch::Write::Kind::Merge : WriteBatch::Write::Kind::Set;
    // A single write goes in as a list of one, so batch rules judge it as they judge a commit.
    // Path and data are copied because the originals are moved on afterwards.
    QList<WriteBatch::Write> writes{WriteBatch::Write{kind, path, data}};
    co_await check(std::move(writes));
    co_await m_inner->set(std::move(path), std::move(data), mode);
}

QCoro::Task<> RuledDocumentDatabase::update(DocumentPath path, QVariantMap fields)
{
    QList<WriteBatch::Write> writes{WriteBatch::Write{WriteBatch::Write::Kind::Update, path, fields}};
    co_await check(std::move(writes));
    co_await m_inner->update(std::move(path), std::move(fields));
}

QCoro::Task<> RuledDocumentDatabase::deleteDocument(DocumentPath path)
{
    // A delete carries no data, so a rule has only the path and the kind to go by.
    QList<WriteBatch::Write> writes{WriteBatch::Write{WriteBatch::Write::Kind::Delete, path, {}}};
    co_await check(std::move(writes));
    co_await m_inner->deleteDocument(std::move(path));
}

QCoro::Task<> RuledDocumentDatabase::commit(WriteBatch batch)
{
    // The whole batch is checked first: one refused write keeps the others from being committed
    // too.
    co_await check(batch.writes());
    co_await m_inner->commit(std::move(batch));
}

ListenerRegistration RuledDocumentDatabase::addSnapshotListener(DocumentPath path, DocumentListener listener)
{
    // Such a listener is attached straight to the database underneath and is not entered in the
    // table, so neither showAgain() nor a read rule added later reaches it.
    if (!checksReads())
        return m_inner->addSnapshotListener(std::move(path), std::move(listener));
    auto state = std::make_shared<CheckedListener>();
    state->read = Read{std::move(path), std::nullopt};
    state->caller = callerUid();
    state->documentListener = std::move(listener);
    return addChecked(std::move(state));
}

ListenerRegistration RuledDocumentDatabase::addSnapshotListener(Query query, QueryListener listener)
{
    if (!checksReads())
        return m_inner->addSnapshotListener(std::move(query), std::move(listener));
    auto state = std::make_shared<CheckedListener>();
    state->read = Read{std::nullopt, std::move(query)};
    state->caller = callerUid();
    state->queryListener = std::move(listener);
    return addChecked(std::move(state));
}

ListenerRegistration RuledDocumentDatabase::addChecked(std::shared_ptr<CheckedListener> state)
{
    QList<std::weak_ptr<CheckedListener>> &listeners = m_listenersByCaller[state->caller];
    dropRemoved(listeners);
    // Entered before attaching, and `listeners` is not used afterwards: attachChecked() may call
    // out at once and the table may change under the reference.
    listeners.append(state);
    attachChecked(this, m_alive, state);
    return ListenerRegistration([state] {
        // While the first check still runs there is no listener underneath to remove; the flag
        // then keeps attachChecked() from adding one.
        state->removed = true;
        state->inner.remove();
    });
}

// Takes `self` with `alive` because the coroutine may resume after the database object is gone;
// `self` may be used only while the flag holds true.
QCoro::Task<> RuledDocumentDatabase::attachChecked(RuledDocumentDatabase *self, std::shared_ptr<bool> alive,
                                                   std::shared_ptr<CheckedListener> state)
{
    std::optional<BackendError> refusal;
    try {
        co_await self->checkRead(state->read, state->caller);
    } catch (const BackendError &error) {
        refusal = error;
    } catch (...) {
        // A check that breaks down counts as a refusal, so the listener is never attached
        // unchecked.
        refusal = BackendError(ErrorDomain::database, BackendCode::Internal, QStringLiteral("The read could not be checked."));
    }
    if (state->removed || !*alive)
        co_return;
    if (refusal) {
        // Delivered from the event loop, never inside the call that attached the listener.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, refusal] {
                // The registration may have been removed between queueing this call and running
                // it.
                if (state->removed)
                    return;
                // Set before the callback runs, so the listener already counts as removed during
                // it and the next sweep drops it from the table.
                state->removed = true;
                state->deliver(CheckedListener::Pending{{}, {}, refusal});
            },
            Qt::QueuedConnection);
        co_return;
    }
    const auto queue = [self, alive, state](CheckedListener::Pending next) {
        state->pending.append(std::move(next));
        // If a snapshot arrives while an earlier one is being checked, it only joins the queue,
        // and the running loop takes it next.
        if (!state->delivering)
            deliverChecked(self, alive, state);
    };
    if (state->read.document) {
        state->inner = self->m_inner->addSnapshotListener(
            *state->read.document, [queue](const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
                queue(CheckedListener::Pending{snapshot, {}, error});
            });
    } else {
        state->inner = self->m_inner->addSnapshotListener(
            *state->read.query, [queue](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
                queue(CheckedListener::Pending{{}, snapshot, error});
            });
    }
}

// Hands the waiting snapshots over in order, each after the read was checked again: a membership or
// a follow may have changed since the listener was attached.
QCoro::Task<> RuledDocumentDatabase::deliverChecked(RuledDocumentDatabase *self, std::shared_ptr<bool> alive,
                                                    std::shared_ptr<CheckedListener> state)
{
    state->delivering = true;
    // Tested anew each round, since a callback may remove its own listener or destroy the
    // database.
    while (!state->removed && *alive && !state->pending.isEmpty()) {
        CheckedListener::Pending next = state->pending.takeFirst();
        std::optional<BackendError> refusal;
        // Errors skip the checks and do not replace lastRead, so showAgain() keeps a real snapshot
        // to return to.
        if (!next.error) {
            // Stored before the first wait, so a showAgain() that comes during the check finds it
            // and queues it for another round.
            state->lastRead = next;
            try {
                co_await self->checkRead(state->read, state->caller);
                // shown() is called on `self`, which may have gone during the wait.
                if (!*alive)
                    break;
                if (state->read.document)
                    next.document = co_await self->shown(std::move(next.document), state->caller);
                else
                    next.query = co_await self->shown(std::move(next.query), state->caller);
            } catch (const BackendError &error) {
                refusal = error;
            } catch (...) {
                refusal = BackendError(ErrorDomain::database, BackendCode::Internal,
                                       QStringLiteral("The read could not be checked."));
            }
        }
        if (state->removed || !*alive)
            break;
        if (refusal) {
            // A refusal ends the listener for good: waiting snapshots are discarded, the source is
            // detached, and the error is the last thing the reader gets.
            state->removed = true;
            state->pending.clear();
            state->inner.remove();
            state->deliver(CheckedListener::Pending{{}, {}, refusal});
            break;
        }
        // Called once per snapshot, because it also records the snapshot as what the reader has
        // seen.
        if (state->showsChange(next))
            state->deliver(next);
    }
    // Each way out of the loop comes through here; left set, it would keep later snapshots in the
    // queue with nobody to take them.
    state->delivering = false;
}
