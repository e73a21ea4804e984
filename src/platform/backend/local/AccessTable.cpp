/*
 * Judges client reads, writes and file accesses by table rows matched on the path, and refuses
 * what the matched row does not allow. `install` hooks the checks into the database and the file
 * store. Each check finds the row, lets `request` fill in the caller's side of an AccessRequest,
 * adds the operation and the stored document, then asks the row's own check. Results pass through
 * `shown`, which applies the row's view. Rows are tried in list order and the first match decides,
 * so a pattern with a literal segment must stand before one that captures the same place.
 */
#include "AccessTable.h"

#include "RuledDocumentDatabase.h"

#include "backend/FieldValue.h"

#include <QStringList>

namespace {

const QString deniedMessage = QStringLiteral("Missing or insufficient permissions.");

// At least one character must stand between the braces: "{a}" is a capture, while "{}" has size 2
// and is compared as literal text.
bool isCapture(const QString &segment)
{
    return segment.size() > 2 && segment.startsWith(u'{') && segment.endsWith(u'}');
}

// The captures of `pattern` in `segments`, or none when the path is not the pattern's.
std::optional<QHash<QString, QString>> match(const QString &pattern, const QStringList &segments)
{
    // The segment counts must agree, so a row for "a/{x}" does not match "a/1/b/2": a row for a
    // document says nothing about what lies below it.
    const QStringList parts = pattern.split(u'/');
    if (parts.size() != segments.size())
        return std::nullopt;
    QHash<QString, QString> captures;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (isCapture(parts.at(i)))
            captures.insert(parts.at(i).mid(1, parts.at(i).size() - 2), segments.at(i));
        else if (parts.at(i) != segments.at(i))
            return std::nullopt;
    }
    return captures;
}

// The pointer leads into `rows`, and the checks hold it across co_await, so the table's lists must
// not change after construction. `captures` is written only on a match.
const AccessRow *rowFor(const QList<AccessRow> &rows, const QStringList &segments, QHash<QString, QString> *captures)
{
    for (const AccessRow &row : rows) {
        if (const auto found = match(row.pattern, segments)) {
            *captures = *found;
            return &row;
        }
    }
    return nullptr;
}

// The row whose documents a query on `collection` reads: its last segment is a capture.
const AccessRow *rowForCollection(const QList<AccessRow> &rows, const QString &collection,
                                  QHash<QString, QString> *captures)
{
    const QStringList segments = collection.split(u'/');
    for (const AccessRow &row : rows) {
        // Dropping the last capture turns "a/{x}/b/{y}" into "a/{x}/b", which matches the
        // collection "a/1/b" with x = 1. A row that ends in a literal segment names one document
        // and opens no collection to queries.
        QStringList parts = row.pattern.split(u'/');
        if (parts.isEmpty() || !isCapture(parts.takeLast()))
            continue;
        if (const auto found = match(parts.join(u'/'), segments)) {
            *captures = *found;
            return &row;
        }
    }
    return nullptr;
}

// With id = 7, "pages/{id}" becomes "pages/7"; a name that has no capture stays as written, braces
// included.
QString filled(QString pattern, const QHash<QString, QString> &captures)
{
    for (auto it = captures.cbegin(); it != captures.cend(); ++it)
        pattern.replace(QStringLiteral("{%1}").arg(it.key()), it.value());
    return pattern;
}

// Calling an empty std::function throws, so it is tested first and a missing check becomes a plain
// refusal.
bool allows(const AccessCheck &check, const AccessRequest &request)
{
    return check && check(request);
}

// Returns a reference into `row`, which must outlive its use. Delete leaves the switch for the
// final return, so every path returns a check.
const AccessCheck &checkOf(const AccessRow &row, AccessRequest::Operation operation)
{
    switch (operation) {
    case AccessRequest::Operation::Read:
        return row.read;
    case AccessRequest::Operation::Create:
        return row.create;
    case AccessRequest::Operation::Update:
        return row.update;
    case AccessRequest::Operation::Delete:
        break;
    }
    return row.remove;
}

// `base` with `changes` merged in key by key, as a merging write stores it.
QVariantMap merged(QVariantMap base, const QVariantMap &changes)
{
    // `base` is a copy, so the stored map stays as it was. Only two maps merge: {a: {x: 1, y: 2}}
    // with {a: {y: 3}} gives {a: {x: 1, y: 3}}, while {a: 5} replaces the whole inner map.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.typeId() == QMetaType::QVariantMap && base.value(it.key()).typeId() == QMetaType::QVariantMap)
            base.insert(it.key(), merged(base.value(it.key()).toMap(), value.toMap()));
        else
            base.insert(it.key(), value);
    }
    return base;
}

// Descends one map per dotted part. An invalid QVariant means that a part is missing or that the
// path runs through something that is not a map.
QVariant valueAt(const QVariantMap &data, const QString &dottedPath)
{
    const QStringList parts = dottedPath.split(u'.');
    QVariant current = data;
    for (const QString &part : parts) {
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap map = current.toMap();
        if (!map.contains(part))
            return {};
        current = map.value(part);
    }
    return current;
}

} // namespace

bool AccessRequest::reachesInto(const QString &field) const
{
    // The dot belongs to the prefix so that "role" does not match "roles.x". A key that is exactly
    // `field` does not count here; `changedFields` covers that.
    const QString prefix = field + u'.';
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key().startsWith(prefix))
            return true;
    }
    return false;
}

QSet<QString> changedFieldsOf(const WriteBatch::Write &write, bool exists, const QVariantMap &stored)
{
    using Kind = WriteBatch::Write::Kind;
    QSet<QString> changed;
    // A deletion reports no changed field, so a row's remove check has to judge by `stored`
    // instead.
    if (write.kind == Kind::Delete || write.kind == Kind::DeleteExisting)
        return changed;
    // Set and Merge create a missing document, so every field they send is new.
    const bool creates = write.kind == Kind::Create || (!exists && write.kind != Kind::Update);
    for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
        // A dotted key counts for its first part: "a.b" is a change of "a".
        const QString top = it.key().section(u'.', 0, 0);
        // A FieldValue is an instruction rather than the value to be stored, so comparing it tells
        // nothing and the field counts as changed.
        if (creates || FieldValue::from(it.value())) {
            changed.insert(top);
            continue;
        }
        switch (write.kind) {
        case Kind::Update:
            // Two invalid QVariants compare equal, so without the second test an invalid value
            // sent to a missing path would pass as unchanged.
            if (valueAt(stored, it.key()) != it.value() || !valueAt(stored, it.key()).isValid())
                changed.insert(top);
            break;
        case Kind::Merge:
            // Compared after merging: sending {a: {y: 2}} to a stored {a: {x: 1, y: 2}} leaves "a"
            // as it is and is no change, although the two maps differ.
            if (!stored.contains(top) || merged(stored, {{top, it.value()}}).value(top) != stored.value(top))
                changed.insert(top);
            break;
        default:
            if (!stored.contains(top) || stored.value(top) != it.value())
                changed.insert(top);
            break;
        }
    }
    // Replacing {a: 1, b: 2} with {a: 1} therefore reports "b", and a check that guards "b" sees
    // its loss.
    if (write.kind == Kind::Set && exists) {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!write.data.contains(it.key()))
                changed.insert(it.key());
        }
    }
    return changed;
}

// The store and the auth object are held by reference and must outlive the table, which the
// installed rules keep alive.
AccessTable::AccessTable(DocumentDatabase &store, const Auth &auth, QString recordCollection,
                         QList<AccessRow> documents, QList<AccessRow> files)
    : m_store(store), m_auth(auth), m_recordCollection(std::move(recordCollection)), m_documents(std::move(documents)),
      m_files(std::move(files))
{
}

void AccessTable::install(RuledDocumentDatabase &database, RuledFileStorage &storage)
{
    // The table must already be owned by a shared_ptr, or shared_from_this() throws.
    const std::shared_ptr<AccessTable> self = shared_from_this();
    database.addBatchRule(
        [self](QList<WriteBatch::Write> writes, QString uid) { return self->checkWrites(std::move(writes), std::move(uid)); });
    database.addReadRule([self](RuledDocumentDatabase::Read read, QString uid) {
        return self->checkRead(std::move(read.document), std::move(read.query), std::move(uid));
    });
    // The view and the withheld fields are registered together, because a hidden value could still
    // be found out by filtering or ordering on it.
    database.addResultRule(
        [self](QList<DocumentSnapshot> documents, QString uid) { return self->shown(std::move(documents), std::move(uid)); },
        [self](const CollectionPath &collection) { return self->withheldIn(collection); });
    storage.addRule([self](RuledFileStorage::Access access, QString uid) {
        return self->checkFile(std::move(access), std::move(uid));
    });
}

QCoro::Task<AccessRequest> AccessTable::request(QString uid, QHash<QString, QString> captures, QString path)
{
    AccessRequest request;
    // A listener is checked again later for the rider who attached it, who may no longer be signed in.
    const std::optional<AuthAccount> current = m_auth.currentAccount();
    // The signed-in account is used only when it is the one asked about; otherwise the caller gets
    // a bare uid with no email, no providers and an unverified address, so nobody is judged by
    // another's details. An empty uid that matches no account leaves no caller.
    if (current && current->uid == uid)
        request.caller = current;
    else if (!uid.isEmpty())
        request.caller = AuthAccount{uid, {}, {}, {}, false, {}};
    request.captures = std::move(captures);
    request.path = std::move(path);
    // A uid that cannot be a document id has no record to read, so the record stays empty. The
    // read uses `m_store`, beneath the rules; through the ruled database it would need this very
    // check first.
    if (request.caller && isValidPathId(request.caller->uid)) {
        const DocumentSnapshot record = co_await m_store.getDocument(DocumentPath(m_recordCollection, request.caller->uid));
        request.callerRecord = record.data;
    }
    co_return request;
}

QCoro::Task<DocumentSnapshot> AccessTable::judged(DocumentPath path)
{
    // Only DataLoss is turned into an existing document without fields. Reporting it as missing
    // would let a Set pass as a Create over something that is there.
    try {
        co_return co_await m_store.getDocument(path);
    } catch (const BackendError &error) {
        if (!error.is(ErrorDomain::database, BackendCode::DataLoss))
            throw;
    }
    co_return DocumentSnapshot{path.id(), path, true, {}};
}

// The arguments are taken by value because a coroutine keeps its own copies across suspension,
// while a reference could dangle. Each write is judged by what the store holds, without the effect
// of earlier writes in the batch; a check that depends on those looks at `request.batch`. The
// first refusal throws and ends the check.
QCoro::Task<> AccessTable::checkWrites(QList<WriteBatch::Write> writes, QString uid)
{
    for (const WriteBatch::Write &write : std::as_const(writes)) {
        QHash<QString, QString> captures;
        const AccessRow *row = rowFor(m_documents, write.path.toString().split(u'/'), &captures);
        if (!row)
            throw RuledDocumentDatabase::refused(deniedMessage);
        // `this->` is needed because the local variable hides the method of the same name.
        AccessRequest request = co_await this->request(uid, std::move(captures), write.path.toString());
        const DocumentSnapshot stored = co_await judged(write.path);
        request.exists = stored.exists;
        request.stored = stored.data;
        request.data = write.data;
        request.changedFields = changedFieldsOf(write, stored.exists, stored.data);
        request.batch = writes;
        using Kind = WriteBatch::Write::Kind;
        switch (write.kind) {
        case Kind::Delete:
        case Kind::DeleteExisting:
            request.operation = AccessRequest::Operation::Delete;
            break;
        case Kind::Create:
            request.operation = AccessRequest::Operation::Create;
            break;
        case Kind::Update:
            request.operation = AccessRequest::Operation::Update;
            break;
        // What these two do depends on the document, so a row that allows only creating refuses a
        // Set on an existing one. A document that `judged` found unreadable counts as existing.
        case Kind::Set:
        case Kind::Merge:
            request.operation = stored.exists ? AccessRequest::Operation::Update : AccessRequest::Operation::Create;
            break;
        }
        if (!allows(checkOf(*row, request.operation), request))
            throw RuledDocumentDatabase::refused(deniedMessage);
    }
}

// One of `document` and `query` must be given: without a document the query is dereferenced
// unchecked.
QCoro::Task<> AccessTable::checkRead(std::optional<DocumentPath> document, std::optional<Query> query, QString uid)
{
    QHash<QString, QString> captures;
    const AccessRow *row = document ? rowFor(m_documents, document->toString().split(u'/'), &captures)
                                    : rowForCollection(m_documents, query->collection().toString(), &captures);
    if (!row)
        throw RuledDocumentDatabase::refused(deniedMessage);
    const QString path = document ? document->toString() : query->collection().toString();
    AccessRequest request = co_await this->request(std::move(uid), std::move(captures), path);
    request.operation = AccessRequest::Operation::Read;
    request.query = std::move(query);
    // For a query or an invalid path `exists` stays false and `stored` empty, so the row must
    // judge a query by its filters. This read does not go through `judged`, so a DataLoss error
    // reaches the reader.
    if (document && document->isValid()) {
        const DocumentSnapshot stored = co_await m_store.getDocument(*document);
        request.exists = stored.exists;
        request.stored = stored.data;
    }
    if (!allows(row->read, request))
        throw RuledDocumentDatabase::refused(deniedMessage);
}

QCoro::Task<QList<DocumentSnapshot>> AccessTable::shown(QList<DocumentSnapshot> documents, QString uid)
{
    std::optional<AccessRequest> caller;
    // Many documents of one result name the same rider: each record is read once.
    QHash<QString, QVariantMap> namedRecords;
    for (DocumentSnapshot &document : documents) {
        // A removed document of a query's changes still carries its last fields.
        if (document.data.isEmpty())
            continue;
        QHash<QString, QString> captures;
        const AccessRow *row = rowFor(m_documents, document.path.toString().split(u'/'), &captures);
        if (!row || !row->view)
            continue;
        // The caller's record is read once for the whole result.
        if (!caller)
            caller = co_await this->request(uid, {}, {});
        // Starts from a fresh copy for each document, so that captures and a named record do not
        // carry over to the next one.
        AccessRequest request = *caller;
        request.operation = AccessRequest::Operation::Read;
        request.captures = std::move(captures);
        request.path = document.path.toString();
        request.exists = true;
        request.stored = document.data;
        if (!row->viewedRecordOf.isEmpty()) {
            const QVariant namedField = request.stored.value(row->viewedRecordOf);
            // Only a real string names a record; a number is not converted into an id.
            const QString named = namedField.typeId() == QMetaType::QString ? namedField.toString() : QString();
            if (isValidPathId(named)) {
                if (!namedRecords.contains(named)) {
                    // Read through `judged`, so one unreadable record gives an empty `namedRecord`
                    // instead of failing the whole result. Empty records are remembered too.
                    const DocumentSnapshot record = co_await judged(DocumentPath(m_recordCollection, named));
                    namedRecords.insert(named, record.data);
                }
                request.namedRecord = namedRecords.value(named);
            }
        }
        document.data = row->view(request);
    }
    co_return documents;
}

QSet<QString> AccessTable::withheldIn(const CollectionPath &collection) const
{
    QHash<QString, QString> captures;
    const AccessRow *row = rowForCollection(m_documents, collection.toString(), &captures);
    // No row gives an empty set, which allows nothing by itself: `checkRead` refuses a query on
    // such a collection.
    return row ? row->withheld : QSet<QString>();
}

QCoro::Task<> AccessTable::checkFile(RuledFileStorage::Access access, QString uid)
{
    QHash<QString, QString> captures;
    const AccessRow *row = rowFor(m_files, access.path.split(u'/'), &captures);
    if (!row)
        throw RuledFileStorage::refused(deniedMessage);
    // The captures are copied, not moved, because `filled` needs them again below.
    AccessRequest request = co_await this->request(std::move(uid), captures, access.path);
    switch (access.kind) {
    case RuledFileStorage::Access::Kind::Read:
        request.operation = AccessRequest::Operation::Read;
        break;
    // A write is judged as Create even when the file exists, so the update check of a file row is
    // not consulted.
    case RuledFileStorage::Access::Kind::Write:
        request.operation = AccessRequest::Operation::Create;
        break;
    case RuledFileStorage::Access::Kind::Delete:
        request.operation = AccessRequest::Operation::Delete;
        break;
    }
    if (!row->document.isEmpty()) {
        const DocumentPath beside = DocumentPath::parse(filled(row->document, captures));
        // When the filled path is not valid, nothing is read and the row's check decides with
        // `exists` false.
        if (beside.isValid()) {
            const DocumentSnapshot stored = co_await m_store.getDocument(beside);
            request.exists = stored.exists;
            request.stored = stored.data;
        }
    }
    if (!allows(checkOf(*row, request.operation), request))
        throw RuledFileStorage::refused(deniedMessage);
}
