#include "LocalVideoHost.h"

#include "VideoThumbnail.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/JsonFile.h"
#include "core/Clock.h"
#include "core/PrivateFiles.h"
#include "imagecache/BackgroundWork.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(videoHostLog, "quillmere.media.videohost")

namespace {

using Status = QHttpServerResponder::StatusCode;

const QString uploadPath = QStringLiteral("/tusupload");
const QString playPrefix = QStringLiteral("/play/");
const QByteArray tusVersion = "1.0.0";
const QString hostStatusKey = QStringLiteral("hostStatus");

bool isVideoId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]{1,128}\\z"));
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

class LocalVideoHost::Server final : public QAbstractHttpServer
{
public:
    struct Upload
    {
        QString videoId;
        qint64 length = 0;
        qint64 offset = 0;
    };

    Server(LocalVideoHost &owner, QString folder, Clock &clock, DocumentDatabase &database)
        : owner(owner), folder(std::move(folder)), clock(clock), database(database)
    {
    }

    LocalVideoHost &owner;
    QString folder;
    Clock &clock;
    DocumentDatabase &database;
    QByteArray key;
    QHash<QString, Upload> uploads;
    QUrl origin;
    QList<LocalVideoHost::ReceivedRequest> received;

    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    QString moviePath(const QString &videoId) const { return path(QStringLiteral("videos/%1.mp4").arg(videoId)); }
    QString picturePath(const QString &videoId) const { return path(QStringLiteral("pictures/%1.jpg").arg(videoId)); }
    QString partPath(const QString &uploadId) const { return path(QStringLiteral("parts/%1").arg(uploadId)); }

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
    std::optional<QString> signedVideo(const QHttpServerRequest &request) const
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

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        const QString requested = request.url().path(QUrl::FullyEncoded);
        const QHttpServerRequest::Method method = request.method();
        LocalVideoHost::ReceivedRequest entry{methodName(method), requested, {}, request.body().size(), 0};
        for (const auto &[name, value] : request.headers())
            entry.headers.append({name, value});
        const int status = respond(requested, method, request, responder);
        entry.status = status;
        received.append(entry);
        if (received.size() > 100)
            received.removeFirst();
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(Status::NotFound);
    }

private:
    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        default:
            return "OTHER";
        }
    }

    // Answers and returns the status it answered with.
    int respond(const QString &requested, QHttpServerRequest::Method method, const QHttpServerRequest &request,
                QHttpServerResponder &responder)
    {
        if (requested == uploadPath) {
            if (method == QHttpServerRequest::Method::Post)
                return int(create(request, responder));
            return answer(responder, Status::MethodNotAllowed);
        }
        if (requested.startsWith(uploadPath + u'/') && isUploadId(requested.mid(uploadPath.size() + 1))) {
            if (method == QHttpServerRequest::Method::Patch)
                return int(patch(requested.mid(uploadPath.size() + 1), request, responder));
            return answer(responder, Status::MethodNotAllowed);
        }
        if (requested.startsWith(playPrefix) && method == QHttpServerRequest::Method::Get)
            return int(play(requested.mid(playPrefix.size()), request, responder));
        return answer(responder, Status::NotFound);
    }

    static int answer(QHttpServerResponder &responder, Status status)
    {
        responder.write(status);
        return int(status);
    }

    Status create(const QHttpServerRequest &request, QHttpServerResponder &responder)
    {
        if (request.value("Tus-Resumable") != tusVersion) {
            responder.write({{"Tus-Version", tusVersion}}, Status::PreconditionFailed);
            return Status::PreconditionFailed;
        }
        const std::optional<QString> videoId = signedVideo(request);
        if (!videoId) {
            responder.write(Status::Forbidden);
            return Status::Forbidden;
        }
        const std::optional<qint64> length = decimal(request.value("Upload-Length"));
        if (!length || *length <= 0) {
            responder.write(Status::BadRequest);
            return Status::BadRequest;
        }
        if (*length > LocalVideoHost::maxUploadBytes) {
            responder.write(Status::PayloadTooLarge);
            return Status::PayloadTooLarge;
        }
        QByteArray random(16, Qt::Uninitialized);
        QRandomGenerator::system()->generate(random.begin(), random.end());
        const QString uploadId = QString::fromLatin1(random.toHex());
        uploads.insert(uploadId, Upload{*videoId, *length, 0});
        saveUploads();
        const QByteArray location = (uploadPath + u'/' + uploadId).toLatin1();
        responder.write({{"Location", location}, {"Tus-Resumable", tusVersion}}, Status::Created);
        return Status::Created;
    }

    Status patch(const QString &uploadId, const QHttpServerRequest &request, QHttpServerResponder &responder)
    {
        const auto found = uploads.find(uploadId);
        if (found == uploads.end()) {
            responder.write(Status::NotFound);
            return Status::NotFound;
        }
        if (request.value("Tus-Resumable") != tusVersion) {
            responder.write({{"Tus-Version", tusVersion}}, Status::PreconditionFailed);
            return Status::PreconditionFailed;
        }
        if (signedVideo(request) != found->videoId) {
            responder.write(Status::Forbidden);
            return Status::Forbidden;
        }
        if (request.value("Content-Type") != "application/offset+octet-stream") {
            responder.write(Status::UnsupportedMediaType);
            return Status::UnsupportedMediaType;
        }
        if (decimal(request.value("Upload-Offset")) != found->offset) {
            responder.write({{"Upload-Offset", QByteArray::number(found->offset)}}, Status::Conflict);
            return Status::Conflict;
        }
        const QByteArray body = request.body();
        if (found->offset + body.size() > found->length) {
            responder.write(Status::BadRequest);
            return Status::BadRequest;
        }
        QFile part(partPath(uploadId));
        if (!part.open(found->offset == 0 ? QIODevice::WriteOnly : QIODevice::Append) || part.write(body) != body.size()
            || !part.flush()) {
            responder.write(Status::InternalServerError);
            return Status::InternalServerError;
        }
        part.close();
        found->offset += body.size();
        const Upload upload = *found;
        if (upload.offset < upload.length) {
            saveUploads();
            responder.write({{"Upload-Offset", QByteArray::number(upload.offset)}, {"Tus-Resumable", tusVersion}},
                            Status::NoContent);
            return Status::NoContent;
        }
        QFile::remove(moviePath(upload.videoId));
        QFile::remove(picturePath(upload.videoId));
        if (!QFile::rename(part.fileName(), moviePath(upload.videoId))) {
            responder.write(Status::InternalServerError);
            return Status::InternalServerError;
        }
        uploads.erase(found);
        saveUploads();
        responder.write({{"Upload-Offset", QByteArray::number(upload.offset)}, {"Tus-Resumable", tusVersion}},
                        Status::NoContent);
        process(QPointer<LocalVideoHost>(&owner), upload.videoId, moviePath(upload.videoId), picturePath(upload.videoId));
        return Status::NoContent;
    }

    Status play(const QString &rest, const QHttpServerRequest &request, QHttpServerResponder &responder)
    {
        const QStringList parts = rest.split(u'/');
        if (parts.size() != 2 || !isVideoId(parts.at(0))) {
            responder.write(Status::NotFound);
            return Status::NotFound;
        }
        QString file;
        QByteArray type;
        if (parts.at(1) == QLatin1String("video.mp4")) {
            file = moviePath(parts.at(0));
            type = "video/mp4";
        } else if (parts.at(1) == QLatin1String("thumbnail.jpg")) {
            file = picturePath(parts.at(0));
            type = "image/jpeg";
        }
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
            responder.write(Status::NotFound);
            return Status::NotFound;
        }
        const qint64 size = source.size();
        bool ignored = true;
        const QByteArray rangeHeader = request.value("Range");
        const std::optional<ByteRange> range =
            rangeHeader.isEmpty() ? std::nullopt : parseRange(rangeHeader, size, &ignored);
        if (!range && !ignored) {
            responder.write({{"Content-Range", "bytes */" + QByteArray::number(size)}},
                            Status::RequestRangeNotSatisfiable);
            return Status::RequestRangeNotSatisfiable;
        }
        if (!range) {
            responder.write(source.readAll(), {{"Content-Type", type}, {"Accept-Ranges", "bytes"}}, Status::Ok);
            return Status::Ok;
        }
        source.seek(range->first);
        const QByteArray bytes = source.read(range->last - range->first + 1);
        const QByteArray contentRange = "bytes " + QByteArray::number(range->first) + '-'
                                        + QByteArray::number(range->last) + '/' + QByteArray::number(size);
        responder.write(bytes, {{"Content-Type", type}, {"Accept-Ranges", "bytes"}, {"Content-Range", contentRange}},
                        Status::PartialContent);
        return Status::PartialContent;
    }

    // Makes the still picture off the main thread, then tells the short's documents how it went.
    static QCoro::Task<> process(QPointer<LocalVideoHost> owner, QString videoId, QString movie, QString picture)
    {
        std::function<bool()> job = [movie, picture] { return VideoThumbnail::write(movie, picture); };
        const bool playable = co_await runInBackground(std::move(job));
        if (!owner)
            co_return;
        DocumentDatabase &database = owner->m_server->database;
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
    : QObject(parent), m_server(std::make_unique<Server>(*this, std::move(folder), clock, database))
{
}

LocalVideoHost::~LocalVideoHost() = default;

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
    return m_server->received;
}

bool LocalVideoHost::start(quint16 preferredPort)
{
    if (!m_server->origin.isEmpty())
        return true;
    if (!m_server->load())
        return false;
    quint16 port = preferredPort != 0 ? m_server->listen(QHostAddress::LocalHost, preferredPort) : 0;
    if (port == 0)
        port = m_server->listen(QHostAddress::LocalHost, 0);
    if (port == 0)
        return false;
    m_server->origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

QUrl LocalVideoHost::origin() const
{
    return m_server->origin;
}

QString LocalVideoHost::sign(const QString &library, qint64 expiration, const QString &videoId) const
{
    return QString::fromLatin1(m_server->signature(library, expiration, videoId));
}

QUrl LocalVideoHost::playbackUrl(const QString &videoId) const
{
    QUrl url = m_server->origin;
    url.setPath(playPrefix + videoId + QStringLiteral("/video.mp4"));
    return url;
}

QUrl LocalVideoHost::thumbnailUrl(const QString &videoId) const
{
    QUrl url = m_server->origin;
    url.setPath(playPrefix + videoId + QStringLiteral("/thumbnail.jpg"));
    return url;
}

#include "moc_LocalVideoHost.cpp"
