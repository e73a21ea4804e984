/*
 * Keeps uploaded objects under slash-separated paths and hands out tokened addresses for them. A
 * store with a folder holds the bytes in one file per object plus an index, and a store without
 * one holds them in the map. Uploads and deletions run on the main thread: they pass a common
 * check, write a changed copy of the index, and only then move that copy into the shared map under
 * the write lock. Readers take the read lock where they may run on another thread. The index is
 * read once, at construction, and a damaged one makes later uploads, address requests and
 * deletions fail.
 */
#include "LocalFileStorage.h"

#include "JsonFile.h"
#include "core/PrivateFiles.h"
#include "RandomText.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

constexpr int formatVersion = 1;
constexpr int tokenLength = 32;
const QString defaultContentType = QStringLiteral("application/octet-stream");
const QString addressPrefix = QStringLiteral("/o/");
const QString uploaderKey = QStringLiteral("uploaderUid");

BackendError storageError(BackendCode code, const QString &message)
{
    return BackendError(ErrorDomain::storage, code, message);
}

BackendError notFound(const QString &path)
{
    return storageError(BackendCode::NotFound, QStringLiteral("Object %1 does not exist.").arg(path));
}

// Shared by two users: the check of names read from the index and the search for leftover files in
// the objects folder. The 32-character names made on upload fall inside its range of 1 to 64.
const QString blobNamePattern = QStringLiteral("[A-Za-z0-9]{1,64}");

bool isBlobName(const QString &name)
{
    static const QRegularExpression shape(QStringLiteral("^%1$").arg(blobNamePattern));
    return shape.match(name).hasMatch();
}

} // namespace

LocalFileStorage::LocalFileStorage(QString folder) : m_folder(std::move(folder))
{
    // Without a folder there is no index to read, so m_loadError stays empty and the store starts
    // out usable.
    if (!m_folder.isEmpty())
        load();
}

bool LocalFileStorage::isValidPath(const QString &path)
{
    // The limit counts UTF-8 bytes, not characters: "ü" counts as two, so 600 of them make 1200
    // bytes and are refused although the string is only 600 characters long.
    if (path.isEmpty() || path.toUtf8().size() > maxPathBytes)
        return false;
    // Splitting keeps empty parts, so "/a", "a/" and "a//b" each yield an empty segment and are
    // refused. A name such as "..a" passes, since only whole segments are compared.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
        for (const QChar character : segment) {
            if (character == QLatin1Char('\\') || character.unicode() < 0x20 || character.unicode() == 0x7f)
                return false;
        }
    }
    return true;
}

QCoro::Task<StorageMetadata> LocalFileStorage::putData(QString path, QByteArray data, QString contentType)
{
    return putDataFrom(QString(), std::move(path), std::move(data), std::move(contentType));
}

QCoro::Task<StorageMetadata> LocalFileStorage::putDataFrom(QString uploaderUid, QString path, QByteArray data,
                                                           QString contentType)
{
    // Comes first, so a refused upload has touched neither the disk nor the map.
    checkUsable(path);
    Entry entry;
    entry.contentType = contentType.isEmpty() ? defaultContentType : contentType;
    entry.size = data.size();
    entry.token = randomAlphanumeric(tokenLength);
    entry.uploader = std::move(uploaderUid);

    // A memory store keeps the bytes in the entry itself and leaves `blob` empty; insert()
    // replaces an earlier object in one step under the lock.
    if (m_folder.isEmpty()) {
        entry.data = data;
        const QWriteLocker locked(&m_objectsLock);
        m_objects.insert(path, entry);
        co_return StorageMetadata{path, entry.contentType, entry.size};
    }

    // Write the new bytes beside the old ones and switch the index over, so that a failure at any
    // step leaves the previous object intact.
    entry.blob = randomAlphanumeric(tokenLength);
    QString error;
    if (!makePrivateFolder(m_folder + QStringLiteral("/objects")) || !writePrivateFile(blobPath(entry.blob), data, &error))
        throw storageError(BackendCode::Unavailable, QStringLiteral("Object %1 cannot be written: %2").arg(path, error));
    // Works on a copy, because m_objects must keep describing what the saved index says until the
    // new index is written. Nothing in this body suspends, so no other main-thread change can fall
    // between the copy and the move below.
    QHash<QString, Entry> objects = m_objects;
    // Must be read before the insert, which overwrites the entry that names the old file. It is
    // empty when the path is new.
    const QString replacedBlob = objects.value(path).blob;
    objects.insert(path, entry);
    try {
        saveIndex(objects);
    } catch (...) {
        // The index on disk still names the old file, so the new one belongs to nothing and is
        // removed before the error goes on to the caller.
        QFile::remove(blobPath(entry.blob));
        throw;
    }
    {
        // Locked only for the move: the slow disk work is already done, so readers on other
        // threads hardly wait.
        const QWriteLocker locked(&m_objectsLock);
        m_objects = std::move(objects);
    }
    // The old bytes go last, once neither the index nor the map names them. Removing them earlier
    // could leave an index that points at a missing file.
    if (!replacedBlob.isEmpty())
        QFile::remove(blobPath(replacedBlob));
    co_return StorageMetadata{path, entry.contentType, entry.size};
}

QCoro::Task<QUrl> LocalFileStorage::downloadUrl(QString path)
{
    checkUsable(path);
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        throw notFound(path);
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(QLatin1String(addressHost));
    // Slashes inside the object path are encoded too: "garage/a b.jpg" becomes
    // "/o/garage%2Fa%20b.jpg". StrictMode tells Qt that the text is already encoded; its default
    // mode would turn each "%" into "%25", and localPath() would then decode to another path.
    address.setPath(addressPrefix + QString::fromLatin1(QUrl::toPercentEncoding(path)), QUrl::StrictMode);
    address.setQuery(QStringLiteral("token=") + found->token);
    co_return address;
}

QCoro::Task<> LocalFileStorage::deleteObject(QString path)
{
    checkUsable(path);
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        throw notFound(path);
    if (!m_folder.isEmpty()) {
        // Copied out, because `found` points into the map that is replaced below.
        const QString blob = found->blob;
        QHash<QString, Entry> objects = m_objects;
        objects.remove(path);
        // Throws when the index cannot be written; the object then stays in the map and its file
        // stays on disk.
        saveIndex(objects);
        {
            const QWriteLocker locked(&m_objectsLock);
            m_objects = std::move(objects);
        }
        QFile::remove(blobPath(blob));
    } else {
        const QWriteLocker locked(&m_objectsLock);
        m_objects.remove(path);
    }
    co_return;
}

std::optional<StorageMetadata> LocalFileStorage::metadata(const QString &path) const
{
    const QReadLocker locked(&m_objectsLock);
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        return std::nullopt;
    return StorageMetadata{path, found->contentType, found->size};
}

QStringList LocalFileStorage::pathsUnder(const QString &folder) const
{
    // The closing slash keeps neighbours apart: "garageImages/u1" matches "garageImages/u1/a.jpg"
    // but not "garageImages/u12/a.jpg". An empty folder becomes "/", which no valid path starts
    // with, so the list is empty.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList paths;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        if (it.key().startsWith(prefix))
            paths.append(it.key());
    }
    return paths;
}

std::optional<QByteArray> LocalFileStorage::data(const QString &path) const
{
    // Only the file name is fetched under the lock; the file is read after its release, so a large
    // object does not hold up an upload. A file that cannot be opened counts as no object.
    QString blob;
    {
        const QReadLocker locked(&m_objectsLock);
        const auto found = m_objects.constFind(path);
        if (found == m_objects.constEnd())
            return std::nullopt;
        if (m_folder.isEmpty())
            return found->data;
        blob = found->blob;
    }
    QFile file(blobPath(blob));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> LocalFileStorage::localPath(const QUrl &address) const
{
    // The encoded form is needed here: the prefix is cut off first and the rest decoded exactly
    // once, which reverses downloadUrl(). A path that itself contains "%2F" therefore comes back
    // unchanged.
    const QString encodedPath = address.path(QUrl::FullyEncoded);
    if (address.scheme() != QLatin1String("https") || address.host() != QLatin1String(addressHost)
        || !encodedPath.startsWith(addressPrefix))
        return std::nullopt;
    const QString path = QUrl::fromPercentEncoding(encodedPath.mid(addressPrefix.size()).toLatin1());
    const QReadLocker locked(&m_objectsLock);
    const auto found = m_objects.constFind(path);
    // The token must equal the object's present one. After a replacement the path still exists but
    // carries a new token, so the earlier address gives nothing.
    if (found == m_objects.constEnd()
        || QUrlQuery(address).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded) != found->token)
        return std::nullopt;
    return path;
}

std::optional<QString> LocalFileStorage::uploaderOf(const QString &path) const
{
    const QReadLocker locked(&m_objectsLock);
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        return std::nullopt;
    return found->uploader;
}

std::optional<QByteArray> LocalFileStorage::dataForAddress(const QUrl &address) const
{
    // Resolving the address checks host and token; data() then looks the path up again under its
    // own lock.
    const std::optional<QString> path = localPath(address);
    return path ? data(*path) : std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> LocalFileStorage::localData(QUrl address)
{
    co_return dataForAddress(address);
}

void LocalFileStorage::failNext(BackendCode code, int times)
{
    m_failures.failNext(static_cast<int>(code), describeBackendCode(code), times);
}

// Run by uploads, address requests and deletions before they do anything else. The order matters:
// a load error hides all else, and a bad path is refused before m_failures is asked. The lookups
// that return an optional do not come here; after a failed load they find an empty map.
void LocalFileStorage::checkUsable(const QString &path)
{
    if (!m_loadError.isEmpty())
        throw storageError(BackendCode::Internal, QStringLiteral("The file store is not usable: %1").arg(m_loadError));
    if (!isValidPath(path))
        throw storageError(BackendCode::InvalidArgument, QStringLiteral("Invalid object path \"%1\".").arg(path));
    m_failures.throwIfArmed();
}

QString LocalFileStorage::blobPath(const QString &blob) const
{
    return m_folder + QStringLiteral("/objects/") + blob;
}

// Takes the map as an argument so that callers can write the state they intend before m_objects
// shows it. Throws Unavailable on failure, which callers rely on to leave the map alone.
void LocalFileStorage::saveIndex(const QHash<QString, Entry> &objects) const
{
    QJsonObject entries;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        QJsonObject entry{
            {QStringLiteral("contentType"), it->contentType},
            {QStringLiteral("size"), it->size},
            {QStringLiteral("token"), it->token},
            {QStringLiteral("blob"), it->blob},
        };
        // The key is left out rather than written empty, since objectsFromJson() refuses an entry
        // whose uploader is present but empty.
        if (!it->uploader.isEmpty())
            entry.insert(uploaderKey, it->uploader);
        entries.insert(it.key(), entry);
    }
    QString error;
    if (!writeChecksummedJsonObject(m_folder + QStringLiteral("/index.json"),
                         QJsonObject{{QStringLiteral("version"), formatVersion}, {QStringLiteral("objects"), entries}},
                         &error))
        throw storageError(BackendCode::Unavailable, error);
}

void LocalFileStorage::load()
{
    const QString indexPath = m_folder + QStringLiteral("/index.json");
    // Twins a killed write left: the index's, and objects' bytes that no index names (perhaps of an
    // object deleted since).
    removeLeftoverTwins(indexPath);
    removeLeftoverTwinsIn(m_folder + QStringLiteral("/objects"), blobNamePattern);
    QString error;
    const std::optional<QJsonObject> root = readChecksummedJsonObject(indexPath, &error);
    // An empty object without an error leaves the map empty and the store usable; anything else
    // must hold a complete index.
    if (root && !root->isEmpty())
        m_objects = objectsFromJson(*root, &error);
    if (error.isEmpty())
        return;
    // Entries parsed before the fault was met are dropped too, so a damaged index is never used in
    // part. The non-empty m_loadError then makes checkUsable() refuse every upload, which keeps
    // the index from being overwritten.
    m_objects.clear();
    m_loadError = root ? QStringLiteral("%1: %2").arg(indexPath, error) : error;
    if (const QString copy = keepDamagedCopy(indexPath); !copy.isEmpty())
        m_loadError += QStringLiteral(" (a copy is kept in %1)").arg(copy);
}

QHash<QString, LocalFileStorage::Entry> LocalFileStorage::objectsFromJson(const QJsonObject &root, QString *error)
{
    QHash<QString, Entry> objects;
    StrictJsonObject index(root, QStringLiteral("the index"), error);
    const qint64 version = index.integer(QStringLiteral("version"));
    const QJsonValue entries = index.take(QStringLiteral("objects"));
    index.expectNoOtherKeys();
    // The version is compared only when the keys were read properly, so an earlier, more exact
    // complaint is not replaced by this one.
    if (index.ok() && version != formatVersion)
        index.fail(QStringLiteral("has an unknown format version"));
    if (index.ok() && !entries.isObject())
        index.fail(QStringLiteral("holds no \"objects\""));
    const QJsonObject map = entries.toObject();
    for (auto it = map.constBegin(); index.ok() && it != map.constEnd(); ++it) {
        StrictJsonObject object(it.value(), QStringLiteral("the entry for \"%1\"").arg(it.key()), error);
        Entry entry;
        entry.contentType = object.text(QStringLiteral("contentType"));
        entry.size = object.integer(QStringLiteral("size"));
        entry.token = object.text(QStringLiteral("token"));
        entry.blob = object.text(QStringLiteral("blob"));
        // Objects stored before uploaders were recorded have none.
        if (object.has(uploaderKey))
            entry.uploader = object.text(uploaderKey);
        object.expectNoOtherKeys();
        // The index names the files to read and delete: a tampered entry must not reach outside.
        if (object.ok()
            && (!isValidPath(it.key()) || !isBlobName(entry.blob) || entry.token.isEmpty() || entry.size < 0
                || (object.has(uploaderKey) && entry.uploader.isEmpty())))
            object.fail(QStringLiteral("is malformed"));
        objects.insert(it.key(), entry);
    }
    return objects;
}
