#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <optional>

// What the file store holds for one object.
struct StorageMetadata
{
    QString path;
    QString contentType;
    qint64 size = 0;
};

// The file storage client. Paths are "/"-separated segments ("users/{uid}/avatar.jpg"). Failures
// throw BackendError with domain ErrorDomain::storage and a BackendCode: InvalidArgument for a
// refused path, NotFound for a missing object.
class FileStorage
{
public:
    virtual ~FileStorage() = default;

    // Stores `data` at `path`, replacing what was there; an empty content type stores
    // "application/octet-stream".
    virtual QCoro::Task<StorageMetadata> putData(QString path, QByteArray data, QString contentType) = 0;
    // Stores as putData does, for the client of the signed-in account `uploaderUid`: a store that
    // records uploaders keeps it beside the object, so that rules can tell whose file an address names.
    virtual QCoro::Task<StorageMetadata> putDataFrom(QString uploaderUid, QString path, QByteArray data,
                                                     QString contentType)
    {
        Q_UNUSED(uploaderUid);
        return putData(std::move(path), std::move(data), std::move(contentType));
    }
    // The address from which anyone holding it can download the object.
    virtual QCoro::Task<QUrl> downloadUrl(QString path) = 0;
    virtual QCoro::Task<> deleteObject(QString path) = 0;

    // The object behind a download address that this client serves without a network, or none: the
    // embedded local store hands out addresses that no server answers. A networked client has none.
    virtual std::optional<QString> localPath(const QUrl &address) const
    {
        Q_UNUSED(address);
        return std::nullopt;
    }
    // Who uploaded the object at `path` through an app's client: the account's uid; empty when a
    // server function stored it, or it was stored before the store recorded uploaders. None when no
    // object is stored there, or the store keeps no such record (a networked client).
    virtual std::optional<QString> uploaderOf(const QString &path) const
    {
        Q_UNUSED(path);
        return std::nullopt;
    }
    // The bytes behind such an address, or none. A client that checks access rules refuses (as
    // downloadUrl does) when the caller may not read the object the address names.
    virtual QCoro::Task<std::optional<QByteArray>> localData(QUrl address)
    {
        Q_UNUSED(address);
        co_return std::nullopt;
    }
};
