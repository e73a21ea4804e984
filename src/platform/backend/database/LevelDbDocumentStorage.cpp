#include "LevelDbDocumentStorage.h"

#include "DatabaseError.h"
#include "DocumentCodec.h"

#include <QDir>
#include <QFile>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

namespace {

// Ids hold no NUL, so "<collection path>\0" is a prefix that no document of another collection shares.
std::string collectionPrefix(const CollectionPath &collection)
{
    std::string prefix = collection.toString().toStdString();
    prefix.push_back('\0');
    return prefix;
}

std::string keyFor(const DocumentPath &path)
{
    return collectionPrefix(path.parent()) + path.id().toStdString();
}

BackendError storageError(const leveldb::Status &status, const QString &what)
{
    const BackendCode code = status.IsCorruption() ? BackendCode::DataLoss : BackendCode::Unavailable;
    return databaseError(code, QStringLiteral("%1: %2").arg(what, QString::fromStdString(status.ToString())));
}

QVariantMap decoded(const std::string &record, const QString &path)
{
    auto fields = DocumentCodec::decode(QByteArray::fromStdString(record));
    if (!fields)
        throw databaseError(BackendCode::DataLoss,
                            QStringLiteral("the stored document \"%1\" is unreadable").arg(path));
    return std::move(*fields);
}

class LevelDbDocumentStorage final : public DocumentStorage
{
public:
    explicit LevelDbDocumentStorage(std::unique_ptr<leveldb::DB> db) : m_db(std::move(db)) {}

    std::optional<QVariantMap> read(const DocumentPath &path) override
    {
        std::string record;
        const leveldb::Status status = m_db->Get(leveldb::ReadOptions(), keyFor(path), &record);
        if (status.IsNotFound())
            return std::nullopt;
        if (!status.ok())
            throw storageError(status, QStringLiteral("reading \"%1\" failed").arg(path.toString()));
        return decoded(record, path.toString());
    }

    void forEach(const CollectionPath &collection, const Visitor &visit) override
    {
        const std::string prefix = collectionPrefix(collection);
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(leveldb::ReadOptions()));
        for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next()) {
            const leveldb::Slice key = it->key();
            const QString id = QString::fromUtf8(key.data() + prefix.size(), qsizetype(key.size() - prefix.size()));
            visit(id, decoded(it->value().ToString(), collection.toString() + QLatin1Char('/') + id));
        }
        if (!it->status().ok())
            throw storageError(it->status(), QStringLiteral("reading \"%1\" failed").arg(collection.toString()));
    }

    void apply(const QList<Change> &changes) override
    {
        leveldb::WriteBatch batch;
        for (const Change &change : changes) {
            if (change.data)
                batch.Put(keyFor(change.path), DocumentCodec::encode(*change.data).toStdString());
            else
                batch.Delete(keyFor(change.path));
        }
        const leveldb::Status status = m_db->Write(leveldb::WriteOptions(), &batch);
        if (!status.ok())
            throw storageError(status, QStringLiteral("storing %1 documents failed").arg(changes.size()));
    }

private:
    std::unique_ptr<leveldb::DB> m_db;
};

} // namespace

std::unique_ptr<DocumentStorage> openLevelDbDocumentStorage(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw databaseError(BackendCode::Unavailable, QStringLiteral("cannot make the folder \"%1\"").arg(folder));
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options, QFile::encodeName(folder).toStdString(), &db);
    if (!status.ok())
        throw storageError(status, QStringLiteral("opening the document store in \"%1\" failed").arg(folder));
    return std::make_unique<LevelDbDocumentStorage>(std::unique_ptr<leveldb::DB>(db));
}
