/*
 * Searches a LevelDB folder for a text in two ways: record by record through the database, and
 * byte by byte through its files. Opening the database needs the folder's lock, so nothing else
 * may hold the store open. It also replays the write log into tables, so a raw scan belongs before
 * it.
 */
#include "StoredDocuments.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <leveldb/db.h>

#include <algorithm>
#include <memory>
#include <string_view>

QStringList storedDocumentsHolding(const QString &folder, const QByteArray &text)
{
    leveldb::DB *opened = nullptr;
    // Default options do not create a missing store, so a wrong folder fails here instead of
    // passing as empty.
    const leveldb::Status status = leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &opened);
    if (!status.ok()) {
        QTest::qFail(qPrintable(QStringLiteral("the store in %1 does not open: %2").arg(folder, QString::fromStdString(status.ToString()))),
                     __FILE__, __LINE__);
        return {};
    }
    const std::unique_ptr<leveldb::DB> db(opened);
    const std::string_view wanted(text.constData(), size_t(text.size()));
    QStringList found;
    // Declared after `db` so that it is destroyed first, as LevelDB requires.
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        // A document's key is its path with a NUL before the id; the keys that begin with NUL are
        // the store's indexes, which only repeat what the documents hold.
        std::string key = it->key().ToString();
        if (key.empty() || key.front() == '\0')
            continue;
        const std::string_view fields(it->value().data(), it->value().size());
        // The key still holds its NUL here, so "garage/v1" does not match the key
        // "users/u1/garage\0v1".
        if (key.find(wanted) == std::string::npos && fields.find(wanted) == std::string_view::npos)
            continue;
        std::replace(key.begin(), key.end(), '\0', '/');
        found.append(QString::fromStdString(key));
    }
    return found;
}

QStringList storeFilesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    const QDir dir(folder);
    // A missing folder lists no files and gives an empty answer without failing the test.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            QTest::qFail(qPrintable(QStringLiteral("%1 cannot be read").arg(file.fileName())), __FILE__, __LINE__);
            return {};
        }
        if (file.readAll().contains(text))
            found.append(name);
    }
    return found;
}
