#pragma once

#include "RuledFileStorage.h"

#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class RuledDocumentDatabase;

// One request of an app client as a row of the access table judges it.
struct AccessRequest
{
    enum class Operation { Read, Create, Update, Delete };

    Operation operation = Operation::Read;
    // The caller's account (for a listener checked again: the rider who attached it, with only the
    // uid known once another is signed in); none when nobody is signed in.
    std::optional<AuthAccount> caller;
    // The caller's own stored record (the table's record collection); empty when there is none.
    QVariantMap callerRecord;
    // The values of the row's "{name}" segments.
    QHash<QString, QString> captures;
    // The document read or written, the file, or for a query the collection.
    QString path;
    // The stored document: the one read or written, or for a file the one its row names beside it.
    bool exists = false;
    QVariantMap stored;
    // What a write gives: its fields as sent (dotted keys of an update as they are).
    QVariantMap data;
    // The top-level fields whose value the write changes (every field of a new document).
    QSet<QString> changedFields;
    // A query read, to judge by its filters.
    std::optional<Query> query;
    // For a view of a row that names one (`AccessRow::viewedRecordOf`): the record of the rider the
    // stored document names there; empty when there is none.
    QVariantMap namedRecord;
    // Every write of the batch this write belongs to.
    QList<WriteBatch::Write> batch;

    QString callerUid() const { return caller ? caller->uid : QString(); }
    // Whether the write reaches into `field` by a dotted path ("field.x"), which replaces what the
    // field holds as surely as writing it whole.
    bool reachesInto(const QString &field) const;
    bool signedIn() const { return caller.has_value(); }
    QString capture(const QString &name) const { return captures.value(name); }
};

// Allows one operation; an empty check allows nobody (left to server functions).
using AccessCheck = std::function<bool(const AccessRequest &)>;
// What a permitted reader is given of a stored document (`request.stored`): the fields as they are,
// or fewer.
using AccessView = std::function<QVariantMap(const AccessRequest &)>;

// One collection or file path and who may do what there. Segments of `pattern` are literal ids or
// "{name}" captures; a query reads the collection of a document pattern.
struct AccessRow
{
    QString pattern;
    AccessCheck read;
    AccessCheck create;
    AccessCheck update;
    AccessCheck remove;
    // For a file row: the document (with the row's captures) that its checks see as `stored`.
    QString document;
    // For a document row whose readers may see only part of it; empty gives every field.
    AccessView view;
    // For a row with a view: the stored field that names a rider (the author) whose record the view
    // is given, for fields the document copies from that record.
    QString viewedRecordOf = {};
    // For a row with a view: the top-level fields it may leave out or show otherwise, which no query
    // filters or orders by (`RuledDocumentDatabase::addResultRule`). Fields that some readers may
    // ask by are left to the row's read check instead.
    QSet<QString> withheld = {};
};

// The embedded backend's access rules as one table, applied to the clients' database and file store
// as the hosted backend applies its security rules: a request is allowed only when the row of its
// path allows it, and a path that no row names is refused whole, so what is not listed stays with
// the server functions. Subsystems' own rules (registered on the same database) refine what a row
// allows; they never widen it.
class AccessTable : public std::enable_shared_from_this<AccessTable>
{
public:
    // `store` is the database underneath the rules (stored documents are read there);
    // `recordCollection` holds the callers' own records ("users").
    AccessTable(DocumentDatabase &store, const Auth &auth, QString recordCollection, QList<AccessRow> documents,
                QList<AccessRow> files);

    // The database and the store keep the table alive.
    void install(RuledDocumentDatabase &database, RuledFileStorage &storage);

private:
    QCoro::Task<> checkWrites(QList<WriteBatch::Write> writes, QString uid);
    QCoro::Task<> checkRead(std::optional<DocumentPath> document, std::optional<Query> query, QString uid);
    QCoro::Task<> checkFile(RuledFileStorage::Access access, QString uid);
    QCoro::Task<QList<DocumentSnapshot>> shown(QList<DocumentSnapshot> documents, QString uid);
    QSet<QString> withheldIn(const CollectionPath &collection) const;
    QCoro::Task<AccessRequest> request(QString uid, QHash<QString, QString> captures, QString path);
    // The stored document a write is judged by, or a reader's view is given the record of. One of
    // which nothing reads (the store sets it aside) still exists, with no field that tells whose it
    // is: only what the path or the caller's role allows goes through, and a view shows it as empty.
    QCoro::Task<DocumentSnapshot> judged(DocumentPath path);

    DocumentDatabase &m_store;
    const Auth &m_auth;
    QString m_recordCollection;
    QList<AccessRow> m_documents;
    QList<AccessRow> m_files;
};

// The top-level fields whose value `write` changes on a document that holds `stored` (empty when it
// does not exist): every field of a new document, the fields an update or merge sends with another
// value, and for a whole replacement also the fields it drops.
QSet<QString> changedFieldsOf(const WriteBatch::Write &write, bool exists, const QVariantMap &stored);
