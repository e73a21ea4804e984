/*
 * Keeps sorted index entries beside the documents of a LevelDB store, so that a query can walk a
 * key range instead of a whole collection. update() compares the entries of a document's old and
 * new fields and puts only the difference into the caller's batch. present() compares a stored
 * marker with the layout and compound indexes the code expects, and rebuild() makes the entries
 * anew from the documents when they cannot be relied on. Readers and writers build their key
 * prefixes with the same helpers, so both sides agree on the bytes.
 */
#include "LevelDbIndexes.h"

#include "DocumentCodec.h"
#include "FieldPaths.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcDatabase, "quillmere.platform.database")

namespace LevelDbIndexes {

namespace {

// The lengths are given because both texts start with NUL: without them the strings would be
// empty, and an empty prefix matches every key.
const std::string indexSpace("\0i", 2);
const std::string completeMarker("\0mindexes", 9);
// Bumped when the layout of entries changes: the indexes are then built again. Layout 1 kept a
// second, byte-inverted entry per field for descending orders. The compound indexes are part of
// the layout: a store indexed with other ones is indexed again.
const std::string layoutVersion("2");
// Documents per write batch while indexing a whole store.
constexpr int documentsPerBatch = 1000;
constexpr int progressEvery = 20000;

void appendText(std::string &out, const QString &text)
{
    IndexKeys::appendBytes(out, text.toUtf8());
}

// The beginning every index key of one collection shares, before the field.
std::string collectionIndexPrefix(const CollectionPath &collection)
{
    std::string out = indexSpace;
    appendText(out, collection.toString());
    return out;
}

// The leading count keeps one field path from being the beginning of another: one segment starts
// with byte 1, two with byte 2, even when the first segments are equal.
void appendField(std::string &out, const QStringList &field)
{
    out.push_back(char(field.size()));
    for (const QString &segment : field)
        appendText(out, segment);
}

std::string compoundText(const Compound &compound)
{
    return (compound.collectionId + u':' + compound.equalField.join(u'.') + u'>' + compound.orderField.join(u'.'))
        .toStdString();
}

// What the marker of complete indexes holds: the layout and the compound indexes it has.
const std::string &indexedVersion()
{
    // Built once, as "2;shorts:authorUid>createdAtEpochMillis;..." and so on. Adding, dropping or
    // reordering a compound index changes the text, so present() turns false for stores indexed
    // before.
    static const std::string version = [] {
        std::string text = layoutVersion;
        for (const Compound &compound : compounds())
            text += ';' + compoundText(compound);
        return text;
    }();
    return version;
}

std::string compoundPrefixOf(const std::string &collection, const Compound &compound)
{
    std::string out = collection;
    appendField(out, compound.equalField);
    // A single-field entry has 'a' in this place, so a walk of the equality field's own index
    // never meets compound entries.
    out.push_back('b');
    appendField(out, compound.orderField);
    return out;
}

// The compound entries of a document (without their id), sorted.
std::vector<std::string> compoundEntries(const CollectionPath &collection, const std::string &collectionPrefix,
                                         const std::optional<QVariantMap> &data)
{
    std::vector<std::string> entries;
    if (!data)
        return entries;
    const QString id = collection.id();
    for (const Compound &compound : compounds()) {
        if (compound.collectionId != id)
            continue;
        const QVariant *equal = FieldPaths::find(*data, compound.equalField);
        const QVariant *order = FieldPaths::find(*data, compound.orderField);
        // A document lacking either field gets no entry, so a walk of this index does not find it.
        if (equal && order)
            entries.push_back(compoundPrefixOf(collectionPrefix, compound) + IndexKeys::valueKey(*equal)
                              + IndexKeys::valueKey(*order));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// update() needs this one order both for sorting and for set_difference, which takes entries as
// equal when neither comes before the other.
bool entryBefore(const IndexKeys::Entry &a, const IndexKeys::Entry &b)
{
    if (a.field != b.field)
        return a.field < b.field;
    return a.key < b.key;
}

std::vector<IndexKeys::Entry> sortedEntries(const std::optional<QVariantMap> &data)
{
    if (!data)
        return {};
    std::vector<IndexKeys::Entry> entries = IndexKeys::entriesOf(*data);
    std::sort(entries.begin(), entries.end(), entryBefore);
    return entries;
}

} // namespace

bool isOwnRecord(std::string_view key)
{
    return !key.empty() && key.front() == '\0';
}

const std::vector<Compound> &compounds()
{
    static const std::vector<Compound> kept{
        // The videos of followed riders, newest first.
        {QStringLiteral("shorts"), {QStringLiteral("authorUid")}, {QStringLiteral("createdAtEpochMillis")}},
        // A rider's assistant chats, latest first.
        {QStringLiteral("aiChats"), {QStringLiteral("ownerUid")}, {QStringLiteral("updatedAtEpochMillis")}},
        // The wishes waiting for review, oldest first.
        {QStringLiteral("aiWishes"), {QStringLiteral("state")}, {QStringLiteral("createdAtMs")}},
    };
    return kept;
}

std::optional<std::string> compoundPrefix(const CollectionPath &collection, const QStringList &equalField,
                                          const QStringList &orderField)
{
    const QString id = collection.id();
    for (const Compound &compound : compounds()) {
        if (compound.collectionId == id && compound.equalField == equalField && compound.orderField == orderField)
            return compoundPrefixOf(collectionIndexPrefix(collection), compound);
    }
    return std::nullopt;
}

std::string prefix(const CollectionPath &collection, const QStringList &field)
{
    std::string out = collectionIndexPrefix(collection);
    appendField(out, field);
    out.push_back('a');
    return out;
}

// Only the length is checked, so the caller must pass the prefix and id the entry was built from.
// With a 20-byte prefix and the id "abc", a 40-byte entry ends in 3 + 2 id bytes, which leaves 15
// bytes of value key.
std::string_view valueKeyOf(std::string_view entry, std::string_view prefix, std::string_view id)
{
    const size_t idBytes = id.size() + 2; // ids hold no NUL: nothing escaped, two terminator bytes
    if (entry.size() < prefix.size() + idBytes)
        return {};
    return entry.substr(prefix.size(), entry.size() - prefix.size() - idBytes);
}

void update(leveldb::WriteBatch &batch, const DocumentPath &path, const std::optional<QVariantMap> &before,
            const std::optional<QVariantMap> &after)
{
    // `before` has to be the fields the stored entries were made from, or outdated entries stay
    // behind. Going from {a: 1, b: 2} to {a: 1, b: 3} deletes the entry of b = 2, puts that of b =
    // 3 and leaves a alone.
    const std::vector<IndexKeys::Entry> old = sortedEntries(before);
    const std::vector<IndexKeys::Entry> now = sortedEntries(after);
    std::vector<IndexKeys::Entry> gone;
    std::vector<IndexKeys::Entry> added;
    std::set_difference(old.cbegin(), old.cend(), now.cbegin(), now.cend(), std::back_inserter(gone), entryBefore);
    std::set_difference(now.cbegin(), now.cend(), old.cbegin(), old.cend(), std::back_inserter(added), entryBefore);
    const std::string collection = collectionIndexPrefix(path.parent());
    const std::vector<std::string> oldCompound = compoundEntries(path.parent(), collection, before);
    const std::vector<std::string> nowCompound = compoundEntries(path.parent(), collection, after);
    if (gone.empty() && added.empty() && oldCompound == nowCompound)
        return;
    const std::string id = path.id().toStdString();
    std::string idText;
    IndexKeys::appendBytes(idText, QByteArray::fromStdString(id));
    std::string key;
    // One buffer serves all keys: the returned reference holds until the next call, which is
    // enough because the batch copies the bytes.
    const auto entryKey = [&](const IndexKeys::Entry &entry) -> const std::string & {
        key = collection;
        appendField(key, entry.field);
        key.push_back('a');
        key += entry.key;
        key += idText;
        return key;
    };
    for (const IndexKeys::Entry &entry : gone)
        batch.Delete(entryKey(entry));
    for (const IndexKeys::Entry &entry : added)
        batch.Put(entryKey(entry), id);
    for (const std::string &entry : oldCompound) {
        if (!std::binary_search(nowCompound.cbegin(), nowCompound.cend(), entry))
            batch.Delete(entry + idText);
    }
    for (const std::string &entry : nowCompound) {
        if (!std::binary_search(oldCompound.cbegin(), oldCompound.cend(), entry))
            batch.Put(entry + idText, id);
    }
}

leveldb::Status removeEntriesOf(leveldb::DB &db, leveldb::WriteBatch &batch, const DocumentPath &path)
{
    const std::string collection = collectionIndexPrefix(path.parent());
    const std::string id = path.id().toStdString();
    leveldb::ReadOptions reading;
    reading.verify_checksums = true;
    std::unique_ptr<leveldb::Iterator> it(db.NewIterator(reading));
    // Single-field and compound entries share this prefix, so one walk finds both. It passes every
    // index entry of the collection, so its cost grows with the collection, not with the document.
    for (it->Seek(collection); it->Valid() && it->key().starts_with(collection); it->Next()) {
        if (it->value() == id)
            batch.Delete(it->key());
    }
    // A failed read also ends the loop: with a bad status the batch may hold only some of the
    // removals.
    return it->status();
}

bool present(leveldb::DB &db)
{
    std::string version;
    return db.Get(leveldb::ReadOptions(), completeMarker, &version).ok() && version == indexedVersion();
}

leveldb::Status rebuild(leveldb::DB &db)
{
    leveldb::ReadOptions reading;
    reading.verify_checksums = true;
    reading.fill_cache = false;
    // The walk sees the store as it was here, whatever the batches below write. The guard is
    // declared before the iterator, so the snapshot is released after the iterator is gone.
    const leveldb::Snapshot *snapshot = db.GetSnapshot();
    reading.snapshot = snapshot;
    const auto release = qScopeGuard([&] { db.ReleaseSnapshot(snapshot); });

    // The store's own records all lie before the first document.
    std::unique_ptr<leveldb::Iterator> it(db.NewIterator(reading));
    leveldb::WriteBatch batch;
    for (it->Seek(indexSpace); it->Valid() && it->key().starts_with(indexSpace); it->Next())
        batch.Delete(it->key());
    // Dropped in the same batch as the old entries, so present() is false until the rebuild has
    // finished.
    batch.Delete(completeMarker);
    leveldb::Status status = db.Write(leveldb::WriteOptions(), &batch);
    if (!status.ok() || !it->status().ok())
        return status.ok() ? it->status() : status;

    batch.Clear();
    qint64 indexed = 0;
    int inBatch = 0;
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        const std::string_view key(it->key().data(), it->key().size());
        // The snapshot still shows the index entries deleted above, so they have to be skipped
        // here.
        if (isOwnRecord(key))
            continue;
        // In the key "shorts", NUL, "abc" the separator is at 6 and the id starts at 7.
        const size_t separator = key.find('\0');
        const QByteArrayView record(it->value().data(), qsizetype(it->value().size()));
        std::optional<QVariantMap> data = DocumentCodec::decode(record);
        // A record that does not read whole is indexed by the fields that read, as the store reads it.
        if (!data) {
            if (auto salvaged = DocumentCodec::salvage(record))
                data = std::move(salvaged->fields);
        }
        if (separator == std::string_view::npos || !data) {
            qCWarning(lcDatabase) << "a stored document cannot be read and is left out of the indexes";
            continue;
        }
        const DocumentPath path = CollectionPath::parse(QString::fromUtf8(key.data(), qsizetype(separator)))
                                      .document(QString::fromUtf8(key.substr(separator + 1)));
        if (indexed == 0)
            qCInfo(lcDatabase) << "indexing the document store";
        // The old entries are already deleted, so there is no earlier state to compare with and
        // update() only puts.
        update(batch, path, std::nullopt, data);
        // 2500 documents make two writes here, after 1000 and 2000; the last 500 go out with the
        // marker.
        if (++inBatch == documentsPerBatch) {
            if (status = db.Write(leveldb::WriteOptions(), &batch); !status.ok())
                return status;
            batch.Clear();
            inBatch = 0;
        }
        if (++indexed % progressEvery == 0)
            qCInfo(lcDatabase) << "indexed" << indexed << "documents";
    }
    // A read error ends the loop just as the last key does; without this check a partly indexed
    // store would be marked complete.
    if (!it->status().ok())
        return it->status();
    batch.Put(completeMarker, indexedVersion());
    if (status = db.Write(leveldb::WriteOptions(), &batch); !status.ok())
        return status;
    if (indexed > 0)
        qCInfo(lcDatabase) << "indexed" << indexed << "documents; the store is indexed";
    return status;
}

} // namespace LevelDbIndexes
