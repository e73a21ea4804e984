#include "LocalFileStorage.h"

#include "JsonFile.h"
#include "RandomText.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

constexpr int formatVersion = 1;
constexpr int tokenLength = 32;
const QString defaultContentType = QStringLiteral("application/octet-stream");
const QString addressPrefix = QStringLiteral("/o/");

BackendError storageError(BackendCode code, const QString &message)
{
    return BackendError(ErrorDomain::storage, code, message);
}

BackendError notFound(const QString &path)
{
    return storageError(BackendCode::NotFound, QStringLiteral("Object %1 does not exist.").arg(path));
}

bool isBlobName(const QString &name)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    return shape.match(name).hasMatch();
}

} // namespace

LocalFileStorage::LocalFileStorage(QString folder) : m_folder(std::move(folder))
{
    if (!m_folder.isEmpty())
        load();
}

bool LocalFileStorage::isValidPath(const QString &path)
{
    if (path.isEmpty() || path.toUtf8().size() > maxPathBytes)
        return false;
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
    checkUsable(path);
    Entry entry;
    entry.contentType = contentType.isEmpty() ? defaultContentType : contentType;
    entry.size = data.size();
    entry.token = randomAlphanumeric(tokenLength);

    if (m_folder.isEmpty()) {
        entry.data = data;
        m_objects.insert(path, entry);
        co_return StorageMetadata{path, entry.contentType, entry.size};
    }

    // Write the new bytes beside the old ones and switch the index over, so that a failure at any
    // step leaves the previous object intact.
    entry.blob = randomAlphanumeric(tokenLength);
    QSaveFile file(blobPath(entry.blob));
    if (!QDir().mkpath(m_folder + QStringLiteral("/objects")) || !file.open(QIODevice::WriteOnly)
        || file.write(data) != data.size() || !file.commit())
        throw storageError(BackendCode::Unavailable,
                           QStringLiteral("Object %1 cannot be written: %2").arg(path, file.errorString()));
    QHash<QString, Entry> objects = m_objects;
    const QString replacedBlob = objects.value(path).blob;
    objects.insert(path, entry);
    try {
        saveIndex(objects);
    } catch (...) {
        QFile::remove(blobPath(entry.blob));
        throw;
    }
    m_objects = std::move(objects);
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
        const QString blob = found->blob;
        QHash<QString, Entry> objects = m_objects;
        objects.remove(path);
        saveIndex(objects);
        m_objects = std::move(objects);
        QFile::remove(blobPath(blob));
    } else {
        m_objects.remove(path);
    }
    co_return;
}

std::optional<StorageMetadata> LocalFileStorage::metadata(const QString &path) const
{
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        return std::nullopt;
    return StorageMetadata{path, found->contentType, found->size};
}

std::optional<QByteArray> LocalFileStorage::data(const QString &path) const
{
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd())
        return std::nullopt;
    if (m_folder.isEmpty())
        return found->data;
    QFile file(blobPath(found->blob));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> LocalFileStorage::dataForAddress(const QUrl &address) const
{
    const QString encodedPath = address.path(QUrl::FullyEncoded);
    if (address.scheme() != QLatin1String("https") || address.host() != QLatin1String(addressHost)
        || !encodedPath.startsWith(addressPrefix))
        return std::nullopt;
    const QString path = QUrl::fromPercentEncoding(encodedPath.mid(addressPrefix.size()).toLatin1());
    const auto found = m_objects.constFind(path);
    if (found == m_objects.constEnd()
        || QUrlQuery(address).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded) != found->token)
        return std::nullopt;
    return data(path);
}

void LocalFileStorage::failNext(BackendCode code, int times)
{
    m_failures.failNext(static_cast<int>(code), describeBackendCode(code), times);
}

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

void LocalFileStorage::saveIndex(const QHash<QString, Entry> &objects) const
{
    QJsonObject entries;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        entries.insert(it.key(), QJsonObject{
                                     {QStringLiteral("contentType"), it->contentType},
                                     {QStringLiteral("size"), it->size},
                                     {QStringLiteral("token"), it->token},
                                     {QStringLiteral("blob"), it->blob},
                                 });
    }
    QString error;
    if (!writeJsonObject(m_folder + QStringLiteral("/index.json"),
                         QJsonObject{{QStringLiteral("version"), formatVersion}, {QStringLiteral("objects"), entries}},
                         &error))
        throw storageError(BackendCode::Unavailable, error);
}

void LocalFileStorage::load()
{
    const QString indexPath = m_folder + QStringLiteral("/index.json");
    QString error;
    const std::optional<QJsonObject> root = readJsonObject(indexPath, &error);
    if (!root) {
        m_loadError = error;
        return;
    }
    if (root->isEmpty())
        return;
    if (root->value(QStringLiteral("version")).toInt() != formatVersion) {
        m_loadError = QStringLiteral("%1: unknown format version").arg(indexPath);
        return;
    }
    const QJsonObject entries = root->value(QStringLiteral("objects")).toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QJsonObject object = it.value().toObject();
        Entry entry{object.value(QStringLiteral("contentType")).toString(),
                    object.value(QStringLiteral("size")).toInteger(), object.value(QStringLiteral("token")).toString(),
                    object.value(QStringLiteral("blob")).toString(), {}};
        // The index names the files to read and delete: a tampered entry must not reach outside.
        if (!isValidPath(it.key()) || !isBlobName(entry.blob) || entry.token.isEmpty()) {
            m_loadError = QStringLiteral("%1: the entry for \"%2\" is malformed").arg(indexPath, it.key());
            m_objects.clear();
            return;
        }
        m_objects.insert(it.key(), entry);
    }
}
