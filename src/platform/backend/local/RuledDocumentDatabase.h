#pragma once

#include "backend/DocumentDatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Auth;

// The document database as a client of the local backend reaches it: every write is first shown to
// the rules that subsystems registered, with the signed-in account's uid (empty when nobody is
// signed in), as the hosted backend checks its security rules. A rule throws a BackendError (domain
// database, PermissionDenied) to refuse; a refused batch stores nothing. Reads are shown to the read
// rules the same way: a refused read fails, and a refused listener gets the refusal as its one
// delivery. A listener is checked when it is attached and again before each delivery, always for the
// rider who attached it: one who left a group or lost a follow that a list's visibility needs gets
// the refusal instead of the next snapshot, and nothing after it. Server functions use the database
// underneath and are not checked. What a permitted read returns is shown to the result rules, which
// may leave fields out of documents the caller may see only in part (another rider's record); a
// listener's snapshots pass them as well, and one that shows its reader nothing new (only a field
// left out for them changed) is not delivered. Its changes are counted against what the reader was
// last given. What a result rule may leave out or show otherwise, no query filters or orders by:
// its answer would tell what the reader is not shown. A rule whose answer rests on documents the
// listener does not read (whether a block stands between reader and writer) names them with
// addDependency(): a change there shows the listeners of the riders it concerns their last read
// again, checked anew.
class RuledDocumentDatabase final : public DocumentDatabase
{
public:
    using Rule = std::function<QCoro::Task<>(WriteBatch::Write write, QString callerUid)>;
    // Sees every write of a batch at once, for rules that tie writes together (a counter that moves
    // only with the comment it counts).
    using BatchRule = std::function<QCoro::Task<>(QList<WriteBatch::Write> writes, QString callerUid)>;

    // What a read asks for: one document, or the result of a query.
    struct Read
    {
        std::optional<DocumentPath> document;
        std::optional<Query> query;
    };
    using ReadRule = std::function<QCoro::Task<>(Read read, QString callerUid)>;
    // Returns the documents of a permitted read as the caller is given them (same order and count).
    using ResultRule =
        std::function<QCoro::Task<QList<DocumentSnapshot>>(QList<DocumentSnapshot> documents, QString callerUid)>;
    // The top-level fields that a result rule may leave out of, or show otherwise in, the documents
    // of `collection` for some reader; empty (or an empty function) when it shows them as stored.
    using WithheldFields = std::function<QSet<QString>(const CollectionPath &collection)>;

    RuledDocumentDatabase(std::unique_ptr<DocumentDatabase> inner, const Auth &auth);
    ~RuledDocumentDatabase() override;

    void addRule(Rule rule);
    void addBatchRule(BatchRule rule);
    void addReadRule(ReadRule rule);
    // A query on a collection that `withheld` names fields of may neither filter nor order by them,
    // for any reader, and so neither start nor end at them (a cursor bounds only the ordered
    // fields): its result would tell them as surely as the documents (forty range filters on a
    // latitude left out give it to seven places). A rule that lets some readers ask by such a
    // field refuses the other queries in its own read rule and names only the rest here.
    void addResultRule(ResultRule rule, WithheldFields withheld);
    // Names the riders whose reads a changed (added, modified or removed) document of `collection`
    // may show otherwise.
    using Dependents = std::function<QStringList(const DocumentSnapshot &changed)>;
    // When a document of `collection` changes in the database underneath (by a client or a server
    // function), every listener attached by a rider `dependents` names goes through the read and
    // result rules again with what it last read, and is delivered only when what it is shown
    // changed; other riders' listeners are left alone. Called while the backend is set up: what the
    // collection holds when the watch on it first reports counts as standing.
    void addDependency(const CollectionPath &collection, Dependents dependents);
    DocumentDatabase &inner() { return *m_inner; }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

    // The refusal a rule throws.
    static BackendError refused(const QString &message);

private:
    QCoro::Task<> check(QList<WriteBatch::Write> writes);
    QCoro::Task<> checkRead(Read read, QString uid);
    void refuseWithheldTerms(const Query &query) const;
    QCoro::Task<DocumentSnapshot> shown(DocumentSnapshot snapshot, QString uid);
    QCoro::Task<QuerySnapshot> shown(QuerySnapshot snapshot, QString uid);
    bool checksReads() const { return !m_readRules.isEmpty() || !m_resultRules.isEmpty(); }
    QString callerUid() const;

    struct CheckedListener;
    static QCoro::Task<> attachChecked(RuledDocumentDatabase *self, std::shared_ptr<bool> alive,
                                       std::shared_ptr<CheckedListener> state);
    static QCoro::Task<> deliverChecked(RuledDocumentDatabase *self, std::shared_ptr<bool> alive,
                                        std::shared_ptr<CheckedListener> state);
    ListenerRegistration addChecked(std::shared_ptr<CheckedListener> state);
    void showAgain(const QStringList &readers);
    static void dropRemoved(QList<std::weak_ptr<CheckedListener>> &listeners);

    std::unique_ptr<DocumentDatabase> m_inner;
    const Auth &m_auth;
    QList<Rule> m_rules;
    QList<BatchRule> m_batchRules;
    QList<ReadRule> m_readRules;
    QList<ResultRule> m_resultRules;
    QList<WithheldFields> m_withheld;
    // False once the database is gone, for the checks of listeners still running.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The checked listeners by the rider who attached them; entries of removed ones are dropped when
    // that rider attaches the next or their reads are shown again.
    QHash<QString, QList<std::weak_ptr<CheckedListener>>> m_listenersByCaller;
    // Listeners on the database underneath; declared last, so they go before anything they use.
    std::vector<ListenerRegistration> m_dependencies;
};
