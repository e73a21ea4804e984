#include "LocalVideoHost.h"

#include "HttpConnection.h"
#include "VideoThumbnail.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/JsonFile.h"
#include "core/Clock.h"
#include "core/PrivateFiles.h"
#include "imagecache/BackgroundWork.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

Q_LOGGING_CATEGORY(videoHostLog, "quillmere.media.videohost")

namespace {

const QString uploadPath = QStringLiteral("/tusupload");
const QString playPrefix = QStringLiteral("/play/");
const QByteArray tusVersion = "1.0.0";
const QString hostStatusKey = QStringLiteral("hostStatus");

const QString videoIdPattern = QStringLiteral("[A-Za-z0-9_-]{1,128}");

bool isVideoId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("\\A%1\\z").arg(videoIdPattern));
    return pattern.match(id).hasMatch();
}

bool isUploadId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{32}\\z"));
    return pattern.match(id).hasMatch();
}

// Compares every byte, so the time taken tells nothing about where a forged signature differs.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

std::optional<qint64> decimal(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || text.trimmed().startsWith('+'))
        return std::nullopt;
    return value;
}

// One byte range of "bytes=a-b", "bytes=a-" or "bytes=-n" within `size`; none when the header asks
// for no single satisfiable range. `ignored` is set when the header is absent or malformed, so the
// whole file is served instead.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

std::optional<ByteRange> parseRange(const QByteArray &header, qint64 size, bool *ignored)
{
    *ignored = true;
    static const QRegularExpression pattern(QStringLiteral("\\Abytes=(\\d*)-(\\d*)\\z"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    *ignored = false;
    bool firstOk = false;
    bool lastOk = false;
    ByteRange range;
    if (match.captured(1).isEmpty()) {
        const qint64 suffix = match.captured(2).toLongLong(&lastOk);
        if (!lastOk || suffix <= 0 || size == 0)
            return std::nullopt;
        range.first = std::max<qint64>(0, size - suffix);
        range.last = size - 1;
        return range;
    }
    range.first = match.captured(1).toLongLong(&firstOk);
    range.last = match.captured(2).isEmpty() ? size - 1 : match.captured(2).toLongLong(&lastOk);
    if (!firstOk || (!match.captured(2).isEmpty() && !lastOk) || range.first >= size || range.last < range.first)
        return std::nullopt;
    range.last = std::min(range.last, size - 1);
    return range;
}

} // namespace

// Lives on the host's own thread from start() on: it answers every request there, so a client
// that waits for an answer on the main thread (a player opening a movie) never waits for itself.
// It touches nothing of the main thread's: the signing key and folder are fixed before it serves,
// the clock is only read, and the documents are written by the owner once the movie is in.
class LocalVideoHost::Server final : public QObject
{
public:
    struct Upload
    {
        QString videoId;
        qint64 length = 0;
        qint64 offset = 0;
    };

    Server(LocalVideoHost &owner, QString folder, const Clock &clock)
        : owner(owner), folder(std::move(folder)), clock(clock)
    {
    }

    // Connections hold answers that reach into the members below: they go first. Once the listening
    // socket is gone, they are the only children.
    ~Server() override
    {
        delete tcp;
        qDeleteAll(children());
    }

    LocalVideoHost &owner;
    const QString folder;
    const Clock &clock;
    QTcpServer *tcp = nullptr;
    QByteArray key;
    QHash<QString, Upload> uploads;
    // Uploads whose body is arriving now: a second body for one of them would interleave with it.
    QSet<QString> receiving;
    mutable QMutex receivedLock;
    QList<LocalVideoHost::ReceivedRequest> received;

    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    QString moviePath(const QString &videoId) const { return path(QStringLiteral("videos/%1.mp4").arg(videoId)); }
    QString picturePath(const QString &videoId) const { return path(QStringLiteral("pictures/%1.jpg").arg(videoId)); }
    QString partPath(const QString &uploadId) const { return path(QStringLiteral("parts/%1").arg(uploadId)); }

    // Forgets the movie, its picture and an upload of it whose body is not arriving now.
    void removeVideo(const QString &videoId)
    {
        bool uploadsChanged = false;
        for (auto it = uploads.begin(); it != uploads.end();) {
            if (it->videoId == videoId && !receiving.contains(it.key())) {
                QFile::remove(partPath(it.key()));
                it = uploads.erase(it);
                uploadsChanged = true;
            } else {
                ++it;
            }
        }
        if (uploadsChanged)
            saveUploads();
        QFile::remove(moviePath(videoId));
        QFile::remove(picturePath(videoId));
    }

    // On the host's thread: the port, or 0 when neither the preferred one nor any other could be had.
    quint16 listen(quint16 preferredPort)
    {
        tcp = new QTcpServer(this);
        connect(tcp, &QTcpServer::newConnection, this, &Server::accept);
        const bool listening = (preferredPort != 0 && tcp->listen(QHostAddress::LocalHost, preferredPort))
                               || tcp->listen(QHostAddress::LocalHost, 0);
        return listening ? tcp->serverPort() : 0;
    }

    // The signing key and the open uploads of earlier runs, so transfers resent after a restart
    // still pass.
    bool load()
    {
        if (!makePrivateFolder(folder))
            return false;
        for (const char *sub : {"videos", "pictures", "parts"}) {
            if (!makePrivateFolder(path(QString::fromLatin1(sub))))
                return false;
        }
        // Twins that writes killed in an earlier run left; no write of this run has begun.
        removeLeftoverTwins(path(QStringLiteral("signing.key")));
        removeLeftoverTwins(path(QStringLiteral("uploads.json")));
        removeLeftoverTwinsIn(path(QStringLiteral("pictures")), videoIdPattern + QStringLiteral("\\.jpg"));
        QFile keyFile(path(QStringLiteral("signing.key")));
        if (keyFile.open(QIODevice::ReadOnly))
            key = keyFile.readAll();
        if (key.size() != 32) {
            key.resize(32);
            QRandomGenerator::system()->generate(key.begin(), key.end());
            QString error;
            if (!writePrivateFile(keyFile.fileName(), key, &error))
                return false;
        }
        QString error;
        const std::optional<QJsonObject> table = readJsonObject(path(QStringLiteral("uploads.json")), &error);
        if (table) {
            for (auto it = table->begin(); it != table->end(); ++it) {
                const QJsonObject entry = it.value().toObject();
                Upload upload{entry.value(QStringLiteral("videoId")).toString(),
                              qint64(entry.value(QStringLiteral("length")).toDouble()),
                              qint64(entry.value(QStringLiteral("offset")).toDouble())};
                if (isUploadId(it.key()) && isVideoId(upload.videoId) && upload.length > 0)
                    uploads.insert(it.key(), upload);
            }
        }
        return true;
    }

    void saveUploads() const
    {
        QJsonObject table;
        for (auto it = uploads.cbegin(); it != uploads.cend(); ++it)
            table.insert(it.key(), QJsonObject{{QStringLiteral("videoId"), it->videoId},
                                               {QStringLiteral("length"), double(it->length)},
                                               {QStringLiteral("offset"), double(it->offset)}});
        QString error;
        if (!writeJsonObject(path(QStringLiteral("uploads.json")), table, &error))
            qCWarning(videoHostLog) << "upload table not saved:" << error;
    }

    QByteArray signature(const QString &library, qint64 expiration, const QString &videoId) const
    {
        const QByteArray message = library.toUtf8() + '\n' + QByteArray::number(expiration) + '\n' + videoId.toUtf8();
        return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
    }

    // The video the signed headers allow, when they are this host's own and not expired.
    std::optional<QString> signedVideo(const HttpRequestHead &request) const
    {
        const QString library = QString::fromUtf8(request.value("LibraryId"));
        const QString videoId = QString::fromUtf8(request.value("VideoId"));
        const std::optional<qint64> expiration = decimal(request.value("AuthorizationExpire"));
        if (library != LocalVideoHost::libraryId || !isVideoId(videoId) || !expiration
            || *expiration < clock.nowMs() / 1000)
            return std::nullopt;
        if (!sameBytes(request.value("AuthorizationSignature"), signature(library, *expiration, videoId)))
            return std::nullopt;
        return videoId;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = tcp->nextPendingConnection()) {
            new HttpConnection(socket, LocalVideoHost::maxUploadBytes,
                               [this](const HttpRequestHead &head, qint64 length) { return dispatch(head, length); },
                               this);
        }
    }

    // Routes the request and notes it, with its body's size and status, once it is answered.
    HttpReception dispatch(const HttpRequestHead &head, qint64 length)
    {
        const QString requested = QUrl(QString::fromUtf8(head.target)).path(QUrl::FullyEncoded);
        HttpReception reception = respond(requested, head, length);
        LocalVideoHost::ReceivedRequest entry{head.method, requested, head.headers, 0, 0};
        reception.answer = [this, entry, answer = std::move(reception.answer)](qint64 bytes, bool stored) mutable {
            HttpAnswer made = answer(bytes, stored);
            entry.bodySize = bytes;
            entry.status = made.status;
            const QMutexLocker locked(&receivedLock);
            received.append(entry);
            if (received.size() > 100)
                received.removeFirst();
            return made;
        };
        return reception;
    }

    static HttpReception answer(int status, QList<std::pair<QByteArray, QByteArray>> headers = {})
    {
        HttpReception reception;
        reception.answer = [status, headers](qint64, bool) { return HttpAnswer{status, headers, {}, {}, 0}; };
        return reception;
    }

    HttpReception respond(const QString &requested, const HttpRequestHead &head, qint64 length)
    {
        if (requested == uploadPath)
            return head.method == "POST" ? create(head) : answer(405);
        if (requested.startsWith(uploadPath + u'/') && isUploadId(requested.mid(uploadPath.size() + 1)))
            return head.method == "PATCH" ? patch(requested.mid(uploadPath.size() + 1), head, length) : answer(405);
        if (requested.startsWith(playPrefix) && head.method == "GET")
            return play(requested.mid(playPrefix.size()), head);
        return answer(404);
    }

    HttpReception create(const HttpRequestHead &request)
    {
        if (request.value("Tus-Resumable") != tusVersion)
            return answer(412, {{"Tus-Version", tusVersion}});
        const std::optional<QString> videoId = signedVideo(request);
        if (!videoId)
            return answer(403);
        const std::optional<qint64> length = decimal(request.value("Upload-Length"));
        if (!length || *length <= 0)
            return answer(400);
        if (*length > LocalVideoHost::maxUploadBytes)
            return answer(413);
        QByteArray random(16, Qt::Uninitialized);
        QRandomGenerator::system()->generate(random.begin(), random.end());
        const QString uploadId = QString::fromLatin1(random.toHex());
        uploads.insert(uploadId, Upload{*videoId, *length, 0});
        saveUploads();
        const QByteArray location = (uploadPath + u'/' + uploadId).toLatin1();
        return answer(201, {{"Location", location}, {"Tus-Resumable", tusVersion}});
    }

    // Checks the request from its head alone, so that a refused body is never stored, then writes
    // the body to the upload's part file as it arrives. The upload's offset moves only when the
    // whole body is in: a body cut off on the way is written over by the next one, which the
    // client sends again from the offset it knew.
    HttpReception patch(const QString &uploadId, const HttpRequestHead &request, qint64 length)
    {
        const auto found = uploads.constFind(uploadId);
        if (found == uploads.cend())
            return answer(404);
        if (request.value("Tus-Resumable") != tusVersion)
            return answer(412, {{"Tus-Version", tusVersion}});
        if (signedVideo(request) != found->videoId)
            return answer(403);
        if (request.value("Content-Type") != "application/offset+octet-stream")
            return answer(415);
        if (receiving.contains(uploadId) || decimal(request.value("Upload-Offset")) != found->offset)
            return answer(409, {{"Upload-Offset", QByteArray::number(found->offset)}});
        if (found->offset + length > found->length)
            return answer(400);
        auto part = std::make_unique<QFile>(partPath(uploadId));
        if (!part->open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !part->resize(found->offset) || !part->seek(found->offset))
            return answer(500);

        receiving.insert(uploadId);
        // Released when the body is in or the client went away before its end.
        const std::shared_ptr<void> hold(nullptr, [this, uploadId](void *) { receiving.remove(uploadId); });
        HttpReception reception;
        reception.sink = std::move(part);
        reception.answer = [this, uploadId, hold](qint64 bytes, bool stored) {
            return stored ? patched(uploadId, bytes) : HttpAnswer{500, {}, {}, {}, 0};
        };
        return reception;
    }

    HttpAnswer patched(const QString &uploadId, qint64 bytes)
    {
        const auto found = uploads.find(uploadId);
        if (found == uploads.end())
            return HttpAnswer{404, {}, {}, {}, 0};
        found->offset += bytes;
        const Upload upload = *found;
        const QList<std::pair<QByteArray, QByteArray>> headers{
            {"Upload-Offset", QByteArray::number(upload.offset)}, {"Tus-Resumable", tusVersion}};
        if (upload.offset < upload.length) {
            saveUploads();
            return HttpAnswer{204, headers, {}, {}, 0};
        }
        QFile::remove(moviePath(upload.videoId));
        QFile::remove(picturePath(upload.videoId));
        if (!QFile::rename(partPath(uploadId), moviePath(upload.videoId)))
            return HttpAnswer{500, {}, {}, {}, 0};
        uploads.erase(found);
        saveUploads();
        // The documents are the main thread's; the owner outlives this thread, and a call still
        // queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            &owner,
            [owner = &owner, videoId = upload.videoId, movie = moviePath(upload.videoId), picture = picturePath(upload.videoId)] {
                process(QPointer<LocalVideoHost>(owner), videoId, movie, picture);
            },
            Qt::QueuedConnection);
        return HttpAnswer{204, headers, {}, {}, 0};
    }

    // The movie or its picture, whole or one byte range of it, read as the socket takes it.
    HttpReception play(const QString &rest, const HttpRequestHead &request)
    {
        const QStringList parts = rest.split(u'/');
        if (parts.size() != 2 || !isVideoId(parts.at(0)))
            return answer(404);
        QString file;
        QByteArray type;
        if (parts.at(1) == QLatin1String("video.mp4")) {
            file = moviePath(parts.at(0));
            type = "video/mp4";
        } else if (parts.at(1) == QLatin1String("thumbnail.jpg")) {
            file = picturePath(parts.at(0));
            type = "image/jpeg";
        }
        auto source = std::make_unique<QFile>(file);
        if (file.isEmpty() || !source->open(QIODevice::ReadOnly))
            return answer(404);
        const qint64 size = source->size();
        bool ignored = true;
        const QByteArray rangeHeader = request.value("Range");
        const std::optional<ByteRange> range =
            rangeHeader.isEmpty() ? std::nullopt : parseRange(rangeHeader, size, &ignored);
        if (!range && !ignored)
            return answer(416, {{"Content-Range", "bytes */" + QByteArray::number(size)}});
        HttpAnswer made{200, {{"Content-Type", type}, {"Accept-Ranges", "bytes"}}, {}, {}, size};
        if (range) {
            source->seek(range->first);
            made.status = 206;
            made.fileBytes = range->last - range->first + 1;
            made.headers.append({"Content-Range", "bytes " + QByteArray::number(range->first) + '-'
                                                       + QByteArray::number(range->last) + '/' + QByteArray::number(size)});
        }
        made.file = std::move(source);
        HttpReception reception;
        // The answer is made once: a request's answer is asked for at most once.
        auto shared = std::make_shared<HttpAnswer>(std::move(made));
        reception.answer = [shared](qint64, bool) { return std::move(*shared); };
        return reception;
    }

    // Makes the still picture off the main thread, then tells the short's documents how it went.
    static QCoro::Task<> process(QPointer<LocalVideoHost> owner, QString videoId, QString movie, QString picture)
    {
        std::function<bool()> job = [movie, picture] { return VideoThumbnail::write(movie, picture); };
        const bool playable = co_await runInBackground(std::move(job));
        if (!owner)
            co_return;
        DocumentDatabase &database = owner->m_database;
        const QString status = playable ? QStringLiteral("ready") : QStringLiteral("failed");
        try {
            // The reservation first, then the short: the finalisation writes the short first and
            // then reads the reservation, so whichever comes second sees the other's write.
            const QVariantMap mark{{hostStatusKey, status}};
            co_await database.set(DocumentPath(QStringLiteral("shortUploadReservations"), videoId), mark, SetMode::Merge);
            if (!owner)
                co_return;
            const DocumentSnapshot published = co_await database.getDocument(DocumentPath(QStringLiteral("shorts"), videoId));
            if (!owner)
                co_return;
            if (published.exists && published.data.value(QStringLiteral("processingStatus")) == QStringLiteral("processing")) {
                const QVariantMap change{{QStringLiteral("processingStatus"), status}};
                co_await database.update(DocumentPath(QStringLiteral("shorts"), videoId), change);
            }
        } catch (const std::exception &error) {
            qCWarning(videoHostLog) << "processing state of" << videoId << "not stored:" << error.what();
        }
        if (owner)
            Q_EMIT owner->videoProcessed(videoId, playable);
    }
};

LocalVideoHost::LocalVideoHost(QString folder, Clock &clock, DocumentDatabase &database, QObject *parent)
    : QObject(parent), m_database(database), m_server(new Server(*this, std::move(folder), clock))
{
    m_thread.setObjectName(QStringLiteral("video host"));
}

LocalVideoHost::~LocalVideoHost()
{
    if (!m_thread.isRunning()) {
        delete m_server;
        return;
    }
    // The removals queued before the end are made first (a quit could otherwise end the loop before
    // it reached them); the end waits for the host's thread in any case.
    QMetaObject::invokeMethod(m_server, [] {}, Qt::BlockingQueuedConnection);
    // Deleted on its own thread, where its sockets live, as that thread's loop ends.
    m_server->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

QByteArray LocalVideoHost::ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<LocalVideoHost::ReceivedRequest> LocalVideoHost::received() const
{
    const QMutexLocker locked(&m_server->receivedLock);
    return m_server->received;
}

bool LocalVideoHost::start(quint16 preferredPort)
{
    if (!m_origin.isEmpty())
        return true;
    if (m_thread.isRunning())
        return false; // a first start failed after loading; the host is not usable
    // Loaded before the thread runs, so the key is fixed before any request can read it.
    if (!m_server->load())
        return false;
    m_server->moveToThread(&m_thread);
    m_thread.start();
    quint16 port = 0;
    Server *server = m_server;
    QMetaObject::invokeMethod(
        m_server, [server, preferredPort, &port] { port = server->listen(preferredPort); }, Qt::BlockingQueuedConnection);
    if (port == 0)
        return false;
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

QUrl LocalVideoHost::origin() const
{
    return m_origin;
}

QString LocalVideoHost::sign(const QString &library, qint64 expiration, const QString &videoId) const
{
    return QString::fromLatin1(m_server->signature(library, expiration, videoId));
}

QUrl LocalVideoHost::playbackUrl(const QString &videoId) const
{
    QUrl url = m_origin;
    url.setPath(playPrefix + videoId + QStringLiteral("/video.mp4"));
    return url;
}

QUrl LocalVideoHost::thumbnailUrl(const QString &videoId) const
{
    QUrl url = m_origin;
    url.setPath(playPrefix + videoId + QStringLiteral("/thumbnail.jpg"));
    return url;
}

void LocalVideoHost::removeVideo(const QString &videoId)
{
    if (!isVideoId(videoId))
        return;
    Server *server = m_server;
    const auto remove = [server, videoId] { server->removeVideo(videoId); };
    // The upload table belongs to the host's thread, which may be writing a movie's body to disk: the
    // removal is queued there, ahead of every request that comes after it, and not waited for.
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(server, remove, Qt::QueuedConnection);
    else
        remove();
}

#include "moc_LocalVideoHost.cpp"
