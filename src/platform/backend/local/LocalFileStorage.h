#pragma once

#include "InjectedFailures.h"
#include "backend/FileStorage.h"

#include <QHash>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QStringList>

#include <optional>

// The embedded file store: objects in a folder (an index file and one file per object), or in
// memory when the folder is empty.
//
// Download addresses have the form https://storage.local.invalid/o/<path, percent-encoded>?token=<t>
// rather than file: addresses. The app treats download addresses as outside links: it stores them
// in shared documents and fetches them only over https, so a file: address would be refused by
// every reader and would put this machine's folder layout into data other riders see. The reserved
// ".invalid" domain guarantees that no request ever leaves the machine; dataForAddress() resolves
// an address for a reader that serves local objects. Each upload gets a new token, so a replaced
// picture gets a new address and an old address stops resolving.
class LocalFileStorage final : public FileStorage
{
public:
    static constexpr auto addressHost = "storage.local.invalid";
    // The longest path the hosted store accepts, in UTF-8 bytes.
    static constexpr int maxPathBytes = 1024;

    // An empty `folder` keeps everything in memory.
    explicit LocalFileStorage(QString folder = {});

    // Stores an object without an uploader: a server function's own file.
    QCoro::Task<StorageMetadata> putData(QString path, QByteArray data, QString contentType) override;
    QCoro::Task<StorageMetadata> putDataFrom(QString uploaderUid, QString path, QByteArray data,
                                             QString contentType) override;
    QCoro::Task<QUrl> downloadUrl(QString path) override;
    QCoro::Task<> deleteObject(QString path) override;

    // Why the index could not be read; then every operation fails and nothing is written.
    const QString &loadError() const { return m_loadError; }

    // A path of non-empty "/"-separated segments, none "." or "..", without backslashes or control
    // characters, of at most maxPathBytes.
    static bool isValidPath(const QString &path);

    // These two may be called from any thread (a loopback server serving stored files); everything
    // else runs on the main thread.
    std::optional<StorageMetadata> metadata(const QString &path) const;
    // The paths of every object below the folder `folder` ("garageImages/<uid>"), in no set order.
    QStringList pathsUnder(const QString &folder) const;
    std::optional<QByteArray> data(const QString &path) const;
    // The bytes behind a current download address of this store; none for any other address.
    std::optional<QByteArray> dataForAddress(const QUrl &address) const;
    // The path that a current download address of this store names; none for any other address.
    std::optional<QString> localPath(const QUrl &address) const override;
    // An index written before uploaders were recorded gives its objects none (empty).
    std::optional<QString> uploaderOf(const QString &path) const override;
    QCoro::Task<std::optional<QByteArray>> localData(QUrl address) override;

    // The next `times` operations fail.
    void failNext(BackendCode code, int times = 1);

private:
    struct Entry
    {
        QString contentType;
        qint64 size = 0;
        QString token;
        QString uploader; // the uploading account; empty for the server's own files and older ones
        QString blob;    // file name under objects/ in a folder store
        QByteArray data; // the bytes in a memory store
    };

    void checkUsable(const QString &path);
    QString blobPath(const QString &blob) const;
    void saveIndex(const QHash<QString, Entry> &objects) const;
    void load();
    // The entries of a stored index; `error` says what is wrong when the index is damaged.
    static QHash<QString, Entry> objectsFromJson(const QJsonObject &root, QString *error);

    QString m_folder;
    QString m_loadError;
    QHash<QString, Entry> m_objects;
    // Held for writing while m_objects changes (on the main thread) and for reading by the readers
    // that may run elsewhere.
    mutable QReadWriteLock m_objectsLock;
    InjectedFailures m_failures{ErrorDomain::storage};
};
