/*
 * Builds the surroundings for upload tests: a test platform, real transfer sessions, a running
 * video host and a signed-in account, with files kept in a temporary folder. The constructor's
 * order matters, since the host's address exists only after it has started and the server
 * functions need that host. `reserve()` and `payloadFor()` then provide the two things an upload
 * takes besides its file, and `get()` and `received()` show what reached the host.
 */
#include "UploadTestBed.h"

#include "data/localserver/LocalFeedFunctions.h"

#include "localserver/LocalShortUploadFunctions.h"
#include "upload/BunnyTusUploader.h"
#include "upload/BunnyBackgroundUploader.h"
#include "upload/VideoHostUploader.h"

#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "transfers/BackgroundTransfers.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The platform is installed before the body runs, because the body already uses
// `Platform::current()`; `path()` likewise needs the folder made here.
UploadTestBed::UploadTestBed() : p(TestPlatform::install()), dir(std::make_unique<QTemporaryDir>())
{
    Platform::current().shared<BackgroundTransfers>().install(
        path(QStringLiteral("support")), BackgroundTransfers::networkSessions(path(QStringLiteral("transfers"))));
    host = std::make_unique<LocalVideoHost>(path(QStringLiteral("host")), *p.clock, *p.database);
    if (!host->start())
        qFatal("the video host did not start");
    // The uploader finds its host through this setting. It can be written only now, because the
    // origin is read from the started host.
    p.settings->setValue(BunnyTusUploader::uploadHostKey, host->origin().toString());
    registerLocalFeedFunctions(*p.functions, *p.database, *p.clock);
    registerLocalShortUploadFunctions(*p.functions, *p.database, *p.clock, *host);
    installVideoHostUploader();
    uid = awaitTask(p.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret123"))).uid;
    // Written straight into the database. Tests compare a published short with this name and tick,
    // to show that they come from the account's record.
    const QVariantMap record{{QStringLiteral("username"), QStringLiteral("ria")},
                             {QStringLiteral("isVerified"), true},
                             {QStringLiteral("role"), QStringLiteral("MEMBER")}};
    awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid), record));
}

UploadTestBed::~UploadTestBed()
{
    // The host was given references to the platform's clock and database, so it has to end before
    // the platform is taken down.
    host.reset();
    Platform::uninstall();
}

QStringList UploadTestBed::waitingCopies() const
{
    // Counts files only; a folder that does not exist yet gives an empty list, just like one with
    // nothing waiting.
    return QDir(BunnyBackgroundUploader::shared().uploadsFolder()).entryList(QDir::Files);
}

BunnyUploadCredentials UploadTestBed::reserve(const QString &shortId)
{
    Functions &functions = *Platform::current().backend().functions;
    // The reservation comes first; the second call then asks for the credentials of that same
    // short.
    awaitTask(functions.call(QStringLiteral("reserveShortUpload"),
                             {{QStringLiteral("shortId"), shortId}, {QStringLiteral("platform"), QStringLiteral("ios")}}));
    const QVariantMap answer =
        awaitTask(functions.call(QStringLiteral("prepareBunnyShortUpload"), {{QStringLiteral("shortId"), shortId}})).toMap();
    BunnyUploadCredentials credentials;
    credentials.libraryId = answer.value(QStringLiteral("libraryId")).toString();
    credentials.videoId = answer.value(QStringLiteral("videoId")).toString();
    // In seconds, unlike the test clock, which counts milliseconds; callers that compare the two
    // multiply by 1000.
    credentials.expiration = answer.value(QStringLiteral("expirationTime")).toLongLong();
    credentials.signature = answer.value(QStringLiteral("signature")).toString();
    credentials.videoUrl = answer.value(QStringLiteral("videoUrl")).toString();
    credentials.thumbnailUrl = answer.value(QStringLiteral("thumbnailUrl")).toString();
    return credentials;
}

QVariantMap UploadTestBed::payloadFor(const QString &shortId, const BunnyUploadCredentials &credentials) const
{
    ShortVideo video;
    video.id = shortId;
    video.authorUid = uid;
    video.caption = QStringLiteral("Tour");
    video.videoUrl = credentials.videoUrl;
    video.thumbnailUrl = credentials.thumbnailUrl;
    video.durationSeconds = 12;
    return {{QStringLiteral("shortId"), shortId},
            {QStringLiteral("succeeded"), true},
            {QStringLiteral("shortData"), video.asFirestoreData()}};
}

// Writes the file in blocks of 65536 bytes and returns its full path. A size of 100000 gives one
// whole block and one of 34464 bytes; size 0 still creates the file but writes nothing.
QString UploadTestBed::writeBytes(const QString &name, qint64 size) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QByteArray block(1 << 16, Qt::Uninitialized);
    // Multiplying by 131 alone would repeat every 256 bytes. The added `i / 251` breaks that:
    // index 0 gives 0, while index 256 gives 1.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + i / 251) & 0xff);
    for (qint64 written = 0, round = 0; written < size; ++round) {
        // Marks the block with its number, so that neighbouring blocks differ and a body with a
        // block missing or swapped does not compare equal.
        block[0] = char(round & 0xff);
        const qint64 chunk = std::min<qint64>(block.size(), size - written);
        file.write(block.constData(), chunk);
        written += chunk;
    }
    return file.fileName();
}

// Fetches `url` and waits in a local event loop, so other events of this thread are served
// meanwhile. An empty `range` sends no Range header and asks for the whole file.
QByteArray UploadTestBed::get(const QUrl &url, const QByteArray &range, int *status) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is invalid and the status becomes 0.
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Deleted here, while its network manager still exists; the body has been copied out before.
    delete reply;
    return body;
}

QList<LocalVideoHost::ReceivedRequest> UploadTestBed::received(const QByteArray &method) const
{
    QList<LocalVideoHost::ReceivedRequest> matching;
    for (const LocalVideoHost::ReceivedRequest &request : host->received()) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}
