#pragma once

#include "DocumentPath.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the local database keeps its documents: in memory for tests, in LevelDB for the app. The
// database's logic (writes, queries, listeners) is the same over both.
class DocumentStorage
{
public:
    struct Change
    {
        DocumentPath path;
        std::optional<QVariantMap> data; // none removes the document
        // The document as stored before, when the caller has read it (spares the store a read).
        std::optional<std::optional<QVariantMap>> before = std::nullopt;
    };

    using Visitor = std::function<void(const QString &id, const QVariantMap &data)>;
    // Returns false to stop.
    using OrderedVisitor = std::function<bool(const QString &id, const QVariantMap &data)>;
    // Gets the id of a document and the index key of its field value (see IndexKeys); returns false
    // to stop.
    using IndexVisitor = std::function<bool(const QString &id, std::string_view valueKey)>;

    // A stretch of a field index, in index key order (IndexKeys): from the first key at or after
    // `from` up to the last key that is at most `to` or begins with it. Empty ends are open.
    struct IndexRange
    {
        std::string from;
        std::string to;
    };

    virtual ~DocumentStorage() = default;

    // A record that does not read whole (damaged, or written by an earlier build past what this one
    // reads) is set aside, never a reason for a read to fail as a whole: a store that meets one says
    // so once and reads it as the fields of it that read; one of which nothing reads is left out of
    // queries. It stays stored as it is until the document is replaced or deleted.
    //
    // The document at `path`, or none. Throws BackendError (DataLoss) when nothing of its record reads.
    virtual std::optional<QVariantMap> read(const DocumentPath &path) = 0;
    // The document `id` of `collection` for a query, an id the store listed (a store may spare itself
    // making and checking the path): as `read`, but none when nothing of its record reads.
    virtual std::optional<QVariantMap> readById(const CollectionPath &collection, const QString &id);
    // Calls `visit` for every document directly in `collection` (not in its sub-collections), in no
    // particular order, but for records of which nothing reads.
    virtual void forEach(const CollectionPath &collection, const Visitor &visit) = 0;
    // Applies every change or none. Throws BackendError when the changes could not be stored.
    virtual void apply(const QList<Change> &changes) = 0;
    // A store on disk keeps deleted documents and earlier versions in its files until it happens to
    // rewrite them; this rewrites them now, so that what was deleted is gone from the disk too. A store
    // in memory has nothing to do.
    virtual void compact();

    // What a store that keeps field indexes offers; one that does not returns false without
    // visiting anything, and the caller reads the whole collection instead.
    //
    // The documents of `collection` in id order (descending when asked), until `visit` stops.
    virtual bool scanInIdOrder(const CollectionPath &collection, bool descending, const OrderedVisitor &visit);
    // The documents of `collection` that hold `field`, as its index orders them (by value key, then
    // id; all reversed when descending) within `range`, until `visit` stops. Index entries can be
    // stale after damage: a reader checks each document's own value. Throws BackendError (DataLoss)
    // when the index cannot be read.
    virtual bool scanIndex(const CollectionPath &collection, const QStringList &field, bool descending,
                           const IndexRange &range, const IndexVisitor &visit);
    // The documents of `collection` whose `equalField` has one of the value keys `equalKeys` and that
    // hold `orderField`, in the order `scanIndex` walks `orderField` (the stretches of the values
    // merged) within `range` of `orderField`, until `visit` stops; false, without visiting anything,
    // when the store keeps no compound index of the two fields. Stale entries as with `scanIndex`.
    virtual bool scanCompound(const CollectionPath &collection, const QStringList &equalField,
                              const std::vector<std::string> &equalKeys, const QStringList &orderField,
                              bool descending, const IndexRange &range, const IndexVisitor &visit);
};

// Documents in memory; gone with the object.
std::unique_ptr<DocumentStorage> makeMemoryDocumentStorage();
