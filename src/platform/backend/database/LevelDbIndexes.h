#pragma once

#include "DocumentPath.h"
#include "IndexKeys.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include <leveldb/status.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the LevelDB store reports: indexing, and records that do not read.
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace leveldb {
class DB;
class WriteBatch;
}

// The field indexes of the LevelDB document store and where they lie among its records. A document
// is "<collection>\0<id>"; the store's own records begin with NUL, which no collection path does:
// "\0i" + collection + field + "a" + value key + id for an index entry (its value is the id),
// "\0i" + collection + field + "b" + field + value key + value key + id for a compound entry,
// "\0m..." for markers. Every field of every document has an entry, written in the same batch as the
// document; a descending order walks the entries backwards (value keys and ids are self-delimiting, so
// that order is the exact reverse).
namespace LevelDbIndexes {

// Whether a key is one of the store's own records rather than a document.
bool isOwnRecord(std::string_view key);

// A compound index, kept for the collections of one id as a hosted backend keeps its declared
// composite indexes: one entry per document that holds both fields, ordered by the first field's
// value key, then the second's, then the id. An equality ("==" or "in") on the first field with an
// order by the second reads each value's stretch in the second field's order.
struct Compound
{
    QString collectionId;
    QStringList equalField;
    QStringList orderField;
};
// The compound indexes the store keeps: those of the app's queries that filter for equality on one
// field, order by another and take a few.
const std::vector<Compound> &compounds();
// The common beginning of the entries of the compound index of `equalField` and `orderField` in
// `collection`; none when the store keeps no such index.
std::optional<std::string> compoundPrefix(const CollectionPath &collection, const QStringList &equalField,
                                          const QStringList &orderField);

// The common beginning of the entries of one field's index.
std::string prefix(const CollectionPath &collection, const QStringList &field);
// The value key held by an entry of the index that `prefix` begins, for the document `id`.
std::string_view valueKeyOf(std::string_view entry, std::string_view prefix, std::string_view id);

// Adds to `batch` what turns the index entries of `before` into those of `after` for one document.
void update(leveldb::WriteBatch &batch, const DocumentPath &path, const std::optional<QVariantMap> &before,
            const std::optional<QVariantMap> &after);

// Adds to `batch` the removal of every index entry of one document, found by its id in its
// collection's indexes (for a document whose stored fields no longer tell its entries). Returns the
// status of reading the indexes.
leveldb::Status removeEntriesOf(leveldb::DB &db, leveldb::WriteBatch &batch, const DocumentPath &path);

// Whether the store's indexes are complete (a store written before indexes existed has none).
bool present(leveldb::DB &db);
// Drops every index entry and indexes every document again, logging its progress; the marker that
// says the indexes are complete is written last, so an interrupted rebuild starts over at the next
// open. Documents that cannot be read are left out (reading them reports the damage).
leveldb::Status rebuild(leveldb::DB &db);

} // namespace LevelDbIndexes
