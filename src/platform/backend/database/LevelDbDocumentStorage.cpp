#include "LevelDbDocumentStorage.h"

#include "DatabaseError.h"
#include "DocumentCodec.h"
#include "LevelDbIndexes.h"
#include "LevelDbRecovery.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <unordered_set>

namespace {

// Ids hold no NUL, so "<collection path>\0" is a prefix that no document of another collection shares.
// Paths hold only valid UTF-16, so their UTF-8 form is exact: two ids never share a key.
std::string collectionPrefix(const CollectionPath &collection)
{
    std::string prefix = collection.toString().toStdString();
    prefix.push_back('\0');
    return prefix;
}

// The document's path with the slash before its id made the NUL: ids hold no slash.
std::string keyFor(const DocumentPath &path)
{
    std::string key = path.toString().toStdString();
    if (const size_t slash = key.rfind('/'); slash != std::string::npos)
        key[slash] = '\0';
    return key;
}

// The least key after every key that begins with `bytes`; empty when there is none.
std::string pastKeysBeginningWith(std::string bytes)
{
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) == 0xff)
        bytes.pop_back();
    if (!bytes.empty())
        bytes.back() = char(static_cast<unsigned char>(bytes.back()) + 1);
    return bytes;
}

void appendIdUtf8(std::string &out, const QString &text)
{
    const qsizetype start = qsizetype(out.size());
    out.resize(out.size() + size_t(text.size()));
    char *ascii = out.data() + start;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(size_t(start));
            out += text.toStdString();
            return;
        }
        *ascii++ = char(c.unicode());
    }
}

BackendError storageError(const leveldb::Status &status, const QString &what)
{
    const BackendCode code = status.IsCorruption() ? BackendCode::DataLoss : BackendCode::Unavailable;
    return databaseError(code, QStringLiteral("%1: %2").arg(what, QString::fromStdString(status.ToString())));
}

BackendError unreadableRecord(const QString &path)
{
    return databaseError(BackendCode::DataLoss, QStringLiteral("the stored document \"%1\" is unreadable").arg(path));
}

leveldb::ReadOptions verifiedRead()
{
    leveldb::ReadOptions options;
    options.verify_checksums = true;
    return options;
}

// A walk through the index entries that begin with `prefix` (a field's index, or one value's
// stretch of a compound index) within `range` of the value keys that follow it, in key order or
// backwards. While `live`, `key` and `id` are those of the current entry.
class IndexWalk
{
public:
    IndexWalk(leveldb::DB &db, std::string prefix, bool descending, const DocumentStorage::IndexRange &range)
        : m_prefix(std::move(prefix)), m_descending(descending), m_range(range), m_it(db.NewIterator(verifiedRead()))
    {
        if (descending) {
            // From the last entry whose value key is at most `to` or begins with it, backwards.
            m_it->Seek(pastKeysBeginningWith(m_prefix + m_range.to));
            if (m_it->Valid())
                m_it->Prev();
            else if (m_it->status().ok())
                m_it->SeekToLast();
        } else {
            m_it->Seek(m_prefix + m_range.from);
        }
        settle();
    }

    void advance()
    {
        m_descending ? m_it->Prev() : m_it->Next();
        settle();
    }

    // What follows the prefix: the value key, then the id.
    std::string_view rest() const
    {
        return std::string_view(m_it->key().data() + m_prefix.size(), m_it->key().size() - m_prefix.size());
    }

    // Throws when the walk ended at damage rather than at the end of its entries.
    void check(const CollectionPath &collection) const
    {
        if (!m_it->status().ok())
            throw storageError(m_it->status(), QStringLiteral("reading an index of \"%1\" failed").arg(collection.toString()));
    }

    bool live = false;
    std::string_view key;
    std::string_view id;

private:
    void settle()
    {
        live = m_it->Valid() && m_it->key().starts_with(m_prefix);
        if (!live)
            return;
        id = std::string_view(m_it->value().data(), m_it->value().size());
        key = LevelDbIndexes::valueKeyOf(std::string_view(m_it->key().data(), m_it->key().size()), m_prefix, id);
        live = m_descending ? key >= m_range.from
                            : m_range.to.empty() || key.compare(0, m_range.to.size(), m_range.to) <= 0;
    }

    std::string m_prefix;
    bool m_descending;
    DocumentStorage::IndexRange m_range;
    std::unique_ptr<leveldb::Iterator> m_it;
};

class LevelDbDocumentStorage final : public DocumentStorage
{
public:
    explicit LevelDbDocumentStorage(std::unique_ptr<leveldb::DB> db) : m_db(std::move(db)) {}

    std::optional<QVariantMap> read(const DocumentPath &path) override
    {
        const std::string key = keyFor(path);
        const auto describe = [&] { return path.toString(); };
        if (!readRecord(key, describe))
            return std::nullopt;
        auto fields = fieldsOf(key, m_record, describe);
        if (!fields)
            throw unreadableRecord(path.toString());
        return fields;
    }

    std::optional<QVariantMap> readById(const CollectionPath &collection, const QString &id) override
    {
        if (collection.toString() != m_prefixOf) {
            m_prefix = collectionPrefix(collection);
            m_prefixOf = collection.toString();
        }
        std::string key = m_prefix;
        appendIdUtf8(key, id);
        const auto describe = [&] { return collection.toString() + QLatin1Char('/') + id; };
        if (!readRecord(key, describe))
            return std::nullopt;
        return fieldsOf(key, m_record, describe);
    }

    void forEach(const CollectionPath &collection, const Visitor &visit) override
    {
        scanInIdOrder(collection, false, [&visit](const QString &id, const QVariantMap &data) {
            visit(id, data);
            return true;
        });
    }

    bool scanInIdOrder(const CollectionPath &collection, bool descending, const OrderedVisitor &visit) override
    {
        const std::string prefix = collectionPrefix(collection);
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(verifiedRead()));
        if (descending) {
            // Just past the collection: its prefix with the closing NUL raised by one.
            std::string end = prefix;
            end.back() = '\x01';
            it->Seek(end);
            if (it->Valid())
                it->Prev();
            else
                it->SeekToLast();
        } else {
            it->Seek(prefix);
        }
        for (; it->Valid() && it->key().starts_with(prefix); descending ? it->Prev() : it->Next()) {
            const leveldb::Slice key = it->key();
            const QString id = QString::fromUtf8(key.data() + prefix.size(), qsizetype(key.size() - prefix.size()));
            const auto fields = fieldsOf(std::string_view(key.data(), key.size()),
                                         QByteArrayView(it->value().data(), qsizetype(it->value().size())),
                                         [&] { return collection.toString() + QLatin1Char('/') + id; });
            if (fields && !visit(id, *fields))
                return true;
        }
        // A block that fails its checksum ends the iteration early: the documents seen so far are
        // not the whole collection, and the caller must not take them for it.
        if (!it->status().ok())
            throw storageError(it->status(), QStringLiteral("reading \"%1\" failed").arg(collection.toString()));
        return true;
    }

    bool scanIndex(const CollectionPath &collection, const QStringList &field, bool descending,
                   const IndexRange &range, const IndexVisitor &visit) override
    {
        IndexWalk walk(*m_db, LevelDbIndexes::prefix(collection, field), descending, range);
        for (; walk.live; walk.advance()) {
            if (!visit(QString::fromUtf8(walk.id), walk.key))
                return true;
        }
        walk.check(collection);
        return true;
    }

    bool scanCompound(const CollectionPath &collection, const QStringList &equalField,
                      const std::vector<std::string> &equalKeys, const QStringList &orderField, bool descending,
                      const IndexRange &range, const IndexVisitor &visit) override
    {
        const std::optional<std::string> compound = LevelDbIndexes::compoundPrefix(collection, equalField, orderField);
        if (!compound)
            return false;
        // One walk per value, each in the order field's order. What follows a walk's prefix (the order
        // field's value key, then the id) orders the merged walks as `scanIndex` orders that field.
        std::vector<IndexWalk> walks;
        walks.reserve(equalKeys.size());
        for (const std::string &key : equalKeys)
            walks.emplace_back(*m_db, *compound + key, descending, range);
        for (;;) {
            IndexWalk *next = nullptr;
            for (IndexWalk &walk : walks) {
                if (walk.live && (!next || (descending ? walk.rest() > next->rest() : walk.rest() < next->rest())))
                    next = &walk;
            }
            if (!next)
                break;
            if (!visit(QString::fromUtf8(next->id), next->key))
                return true;
            next->advance();
        }
        for (const IndexWalk &walk : walks)
            walk.check(collection);
        return true;
    }

    void apply(const QList<Change> &changes) override
    {
        leveldb::WriteBatch batch;
        // What each document holds once the changes before it in this batch are applied.
        QHash<QString, std::optional<QVariantMap>> written;
        for (const Change &change : changes) {
            const std::string key = keyFor(change.path);
            std::optional<QVariantMap> before;
            if (const auto earlier = written.constFind(change.path.toString()); earlier != written.cend())
                before = *earlier;
            else if (change.before)
                before = *change.before;
            else
                before = readable(change.path);
            // The entries of a record that did not read whole were made from fields that no longer
            // read: they are found by the document's id instead.
            if (m_notWhole.erase(key) > 0) {
                const leveldb::Status removed = LevelDbIndexes::removeEntriesOf(*m_db, batch, change.path);
                if (!removed.ok())
                    throw storageError(removed, QStringLiteral("reading an index of \"%1\" failed").arg(change.path.parent().toString()));
                before = std::nullopt;
            }
            LevelDbIndexes::update(batch, change.path, before, change.data);
            if (change.data)
                batch.Put(key, DocumentCodec::encode(*change.data).toStdString());
            else
                batch.Delete(key);
            written.insert(change.path.toString(), change.data);
        }
        const leveldb::Status status = m_db->Write(leveldb::WriteOptions(), &batch);
        if (!status.ok())
            throw storageError(status, QStringLiteral("storing %1 documents failed").arg(changes.size()));
    }

    void compact() override
    {
        // The whole store: a deletion's keys lie in many collections and in the indexes of every
        // field they held. The first pass writes the recent changes out of the write log (which then
        // goes) into a table; but such a table holds every version it was given, and a manual
        // compaction never rewrites the tables of the lowest level it reaches on their own. So a
        // table that spans every key (two keys no document or index entry uses, written and deleted
        // at once: none sorts before the empty key, and UTF-8 paths hold no 0xff byte) is made to
        // land above them, and the second pass merges every table below through it, dropping what
        // was deleted or overwritten. A store that fails here reports it at the next write; the
        // deletion that asked for this has happened all the same.
        m_db->CompactRange(nullptr, nullptr);
        const std::string first;
        const std::string last(4, '\xff');
        leveldb::WriteBatch span;
        span.Put(first, {});
        span.Put(last, {});
        span.Delete(first);
        span.Delete(last);
        if (m_db->Write(leveldb::WriteOptions(), &span).ok())
            m_db->CompactRange(nullptr, nullptr);
    }

private:
    // Reads the record under `key` into m_record; false when there is none. `describe` gives the
    // document's path for an error.
    template <typename PathText>
    bool readRecord(const std::string &key, const PathText &describe)
    {
        const leveldb::Status status = m_db->Get(verifiedRead(), key, &m_record);
        if (status.IsNotFound())
            return false;
        if (!status.ok())
            throw storageError(status, QStringLiteral("reading \"%1\" failed").arg(describe()));
        return true;
    }

    // The fields of the record stored under `key`. A record that does not read whole (damaged, or
    // written by an earlier build past what this one reads) is set aside, as the store's damaged
    // files are: its fields that read stand for it and the rest are left out; none when nothing of
    // it reads. Either is said once, naming the document, and lasts until the document is written.
    template <typename PathText>
    std::optional<QVariantMap> fieldsOf(std::string_view key, QByteArrayView record, const PathText &describe)
    {
        if (auto fields = DocumentCodec::decode(record))
            return fields;
        std::optional<DocumentCodec::Salvage> salvaged = DocumentCodec::salvage(record);
        if (m_notWhole.emplace(key).second) {
            if (salvaged)
                qCWarning(lcDatabase).noquote()
                    << QStringLiteral("the stored document \"%1\" holds fields that cannot be read (%2); they are "
                                      "left out of every read until the document is written again")
                           .arg(describe(), salvaged->unreadable.join(QStringLiteral(", ")));
            else
                qCWarning(lcDatabase).noquote()
                    << QStringLiteral("the stored document \"%1\" cannot be read; queries leave it out and reading "
                                      "it fails until it is replaced or deleted")
                           .arg(describe());
        }
        if (!salvaged)
            return std::nullopt;
        return std::move(salvaged->fields);
    }

    // The stored document, or none when it is missing or nothing of it reads.
    std::optional<QVariantMap> readable(const DocumentPath &path)
    {
        try {
            return read(path);
        } catch (const BackendError &) {
            return std::nullopt;
        }
    }

    std::unique_ptr<leveldb::DB> m_db;
    // The keys of records met that did not read whole, each reported once.
    std::unordered_set<std::string> m_notWhole;
    // The last record read, kept so that its buffer serves the next read.
    std::string m_record;
    // The key prefix of the collection read by id last, which a query reads many documents of.
    QString m_prefixOf;
    std::string m_prefix;
};

void indexAll(leveldb::DB &db, const QString &folder)
{
    const leveldb::Status status = LevelDbIndexes::rebuild(db);
    if (!status.ok())
        throw storageError(status, QStringLiteral("indexing the document store in \"%1\" failed").arg(folder));
}

} // namespace

QString DocumentStoreRecovery::describe(bool german) const
{
    if (german) {
        return QStringLiteral("Der Dokumentspeicher war beschädigt. Er liegt unverändert in %1; aus einer Kopie "
                              "wurden %2 Dokumente wiederhergestellt.")
                   .arg(QDir::toNativeSeparators(keptAt))
                   .arg(recoveredDocuments)
               + (changesLost ? QStringLiteral(" Änderungen im beschädigten Teil sind verloren: Dokumente können in "
                                               "einer früheren Fassung und gelöschte Dokumente wieder da sein.")
                              : QString());
    }
    return QStringLiteral("The document store was damaged. It is kept unchanged in %1; %2 documents were recovered "
                          "from a copy.")
               .arg(QDir::toNativeSeparators(keptAt))
               .arg(recoveredDocuments)
           + (changesLost ? QStringLiteral(" Changes in the damaged part are lost: documents may be back in an earlier "
                                           "version, and deleted documents may be back.")
                          : QString());
}

std::unique_ptr<DocumentStorage> openLevelDbDocumentStorage(const QString &folder,
                                                            std::optional<DocumentStoreRecovery> *recovery)
{
    if (!makePrivateFolder(folder))
        throw databaseError(BackendCode::Unavailable, QStringLiteral("cannot make the folder \"%1\"").arg(folder));
    std::unique_ptr<leveldb::DB> db;
    const LevelDbRecovery::LogDamage logs = LevelDbRecovery::logDamage(folder);
    QString damage = logs.writeLogs.isEmpty() ? logs.manifest : logs.writeLogs;
    if (damage.isEmpty()) {
        leveldb::Status status = LevelDbRecovery::open(folder, &db);
        if (status.ok())
            status = LevelDbRecovery::verifyAll(*db, nullptr);
        if (!status.ok()) {
            db.reset();
            if (!status.IsCorruption())
                throw storageError(status, QStringLiteral("opening the document store in \"%1\" failed").arg(folder));
            damage = QString::fromStdString(status.ToString());
        }
    }
    if (damage.isEmpty()) {
        if (!LevelDbIndexes::present(*db))
            indexAll(*db, folder);
        return std::make_unique<LevelDbDocumentStorage>(std::move(db));
    }

    DocumentStoreRecovery done;
    done.damage = damage;
    // The repair rebuilds the store from every table and the sound records of the write logs: with
    // only the manifest damaged, that is all the store held. A record left out of a write log or a
    // table, though, may have been a later version of a document or its deletion.
    done.changesLost = !(logs.writeLogs.isEmpty() && !logs.manifest.isEmpty());
    QString problem;
    done.keptAt = LevelDbRecovery::moveAsideAndRepair(folder, &problem);
    if (done.keptAt.isEmpty())
        throw databaseError(BackendCode::DataLoss, QStringLiteral("the document store in \"%1\" is damaged (%2) and "
                                                                  "could not be repaired: %3")
                                                       .arg(folder, damage, problem));
    leveldb::Status status = LevelDbRecovery::open(folder, &db);
    if (status.ok())
        status = LevelDbRecovery::verifyAll(*db, &done.recoveredDocuments);
    if (!status.ok())
        throw databaseError(BackendCode::DataLoss,
                            QStringLiteral("the document store in \"%1\" is damaged (%2); the repaired copy cannot be "
                                           "opened either (%3). The damaged store is kept in \"%4\".")
                                .arg(folder, damage, QString::fromStdString(status.ToString()), done.keptAt));
    // The repair may have lost documents or index entries apart from each other.
    indexAll(*db, folder);
    if (recovery)
        *recovery = done;
    return std::make_unique<LevelDbDocumentStorage>(std::move(db));
}
