/*
 * Runs the whole video upload over real sockets, from reserving a short to the host's processed
 * movie and picture. Most tests go through `upload()`, which drives the uploader to its end and
 * returns the failure. Others speak to the host directly, with `send()` for complete requests or a
 * raw socket and `patchHead()` for bodies in pieces, or put a `ScriptedHost` in its place for
 * unusual answers. Each test gets a fresh `UploadTestBed`. Processing goes on after an upload has
 * ended, so tests that need its result wait for the host's `videoProcessed` signal.
 */
#include "TestClip.h"
#include "TestRunner.h"
#include "UploadFailures.h"
#include "UploadTestBed.h"
#include "localserver/LocalMediaErasure.h"

#include "data/records/VideoUploadStatus.h"
#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"

#include "upload/BunnyBackgroundUploader.h"
#include "upload/BunnyTusUploader.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/BlockingHttpGet.h"
#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"
#include "testing/TaskProbe.h"
#include "transfers/NetworkTransferSession.h"
#include "transfers/TransferTask.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <tuple>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// A host on the loopback interface that answers each request with the next scripted status and
// "Location", to show what the uploader does with answers the real host never gives.
class ScriptedHost final : public QAbstractHttpServer
{
public:
    // One scripted reply; with an empty `location` the header is left out altogether.
    struct Answer
    {
        int status = 200;
        QByteArray location;
    };

    QList<Answer> answers;
    QList<QByteArray> methods;

    // Listens on a port the system chooses and returns the origin with that port. The answers
    // should be in place before, since requests may come from then on.
    QUrl start()
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(listen(QHostAddress::LocalHost, 0)));
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Only two names are recorded: any method other than POST is noted as PATCH.
        methods.append(request.method() == QHttpServerRequest::Method::Post ? "POST" : "PATCH");
        // A request beyond the script gets a 500 and still lands in `methods`, so an unexpected
        // extra request is answered and shows up in the comparison.
        const Answer answer = answers.isEmpty() ? Answer{500, {}} : answers.takeFirst();
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto status = QHttpServerResponder::StatusCode(answer.status);
        if (answer.location.isEmpty())
            responder.write(status);
        else
            responder.write({{"Location", answer.location}}, status);
        // True marks the request as handled, which keeps the server from calling
        // `missingHandler()` for it.
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }
};


// Upload metadata carries its values as base64 of their UTF-8 bytes; "Tour" becomes "VG91cg==".
QByteArray base64(const QString &text)
{
    return text.toUtf8().toBase64();
}

} // namespace

class VideoUploadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<UploadTestBed> bed;

    // Runs the upload to the end and returns its failure, if any.
    std::exception_ptr upload(const QString &file, const BunnyUploadCredentials &credentials,
                              const QVariantMap &payload, const QString &title = QStringLiteral("Tour"),
                              QList<double> *fractions = nullptr, int timeoutMs = 15000)
    {
        // The progress callback keeps a pointer to the caller's list, so that list has to live
        // until the upload has ended, which the wait ensures.
        TaskProbe<void> probe(BunnyTusUploader::upload(file, title, credentials, payload, [fractions](double fraction) {
            if (fractions)
                fractions->append(fraction);
        }));
        if (!probe.waitDone(timeoutMs))
            qFatal("the upload did not end");
        // A null pointer means success, which is why tests write `QVERIFY(!upload(...))` and pass
        // failures to `bunnyCode()`.
        return probe.error();
    }

    // Sends one request with the signed headers of `credentials` to the host and returns its status.
    int send(const QByteArray &method, const QUrl &url, const BunnyUploadCredentials &credentials,
             const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body,
             QByteArray *location = nullptr)
    {
        // Serves only as a carrier: the uploader's own function fills in the signed headers, which
        // are then copied to the real request, so both ways of sending sign alike.
        TransferRequest signedRequest;
        BunnyTusUploader::setAuthHeaders(signedRequest, credentials);
        QNetworkRequest request(url);
        request.setRawHeader("Tus-Resumable", "1.0.0");
        for (const auto &[name, value] : signedRequest.headers + headers)
            request.setRawHeader(name, value);
        QNetworkAccessManager network;
        // Sent with its method as given, since PATCH has no call of its own here and some tests
        // send it with headers that the uploader would not produce.
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        // Created before any event loop runs for this reply, so its end cannot be missed.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(5000))
            qFatal("no answer");
        if (location)
            *location = reply->rawHeader("Location");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return status;
    }

    // Creates an upload of `length` bytes on the host and returns its address (empty when refused).
    QByteArray createUpload(const BunnyUploadCredentials &credentials, qint64 length)
    {
        // Returned just as the host wrote it; callers resolve it against the origin before using
        // it as an address.
        QByteArray location;
        const int status = send("POST", bed->host->origin().resolved(QUrl("/tusupload")), credentials,
                                {{"Upload-Length", QByteArray::number(length)}}, {}, &location);
        return status == 201 ? location : QByteArray();
    }

    bool connectToHost(QTcpSocket &socket) const
    {
        socket.connectToHost(QHostAddress::LocalHost, quint16(bed->host->origin().port()));
        return socket.waitForConnected(5000);
    }

    // A PATCH head of `upload` as a client writes it on the wire, with the signed headers.
    static QByteArray patchHead(const QByteArray &upload, const BunnyUploadCredentials &credentials, qint64 offset,
                                qint64 contentLength)
    {
        // Written by hand because the length in the head is chosen apart from the bytes that
        // follow. Tests can so announce too much, send the body in pieces, or stop in the middle.
        TransferRequest signedRequest;
        BunnyTusUploader::setAuthHeaders(signedRequest, credentials);
        QByteArray head = "PATCH " + upload + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTus-Resumable: 1.0.0\r\n"
                          "Content-Type: application/offset+octet-stream\r\nUpload-Offset: "
                          + QByteArray::number(offset) + "\r\nContent-Length: " + QByteArray::number(contentLength) + "\r\n";
        for (const auto &[name, value] : signedRequest.headers)
            head += name + ": " + value + "\r\n";
        // The extra line break closes the head; the caller appends the body's bytes directly after
        // it.
        return head + "\r\n";
    }

    // The status line and fields of the next answer on `socket` (the answers read here have no body),
    // waited for in the event loop that the host answers in.
    static QByteArray nextAnswer(QTcpSocket &socket)
    {
        QByteArray answer;
        const bool whole = QTest::qWaitFor(
            [&] {
                // Stops at the blank line, so bytes of a later answer on the same connection stay
                // in the socket for the next call.
                while (socket.canReadLine() && !answer.endsWith("\r\n\r\n"))
                    answer += socket.readLine();
                return answer.endsWith("\r\n\r\n");
            },
            5000);
        // After five seconds without a complete head the result is empty, which then fails the
        // caller's check of the status line.
        return whole ? answer : QByteArray();
    }

    // Uploads a test clip as the short `shortId` and waits until the host has made its picture.
    bool publishProcessed(const QString &shortId, BunnyUploadCredentials *credentials)
    {
        const QString clip = bed->path(QStringLiteral("clip.mp4"));
        if (!writeTestClip(clip))
            return false;
        *credentials = bed->reserve(shortId);
        // Watches before the upload starts, because the host may finish the picture while
        // `upload()` is still waiting in the event loop.
        QSignalSpy processed(bed->host.get(), &LocalVideoHost::videoProcessed);
        if (upload(clip, *credentials, bed->payloadFor(shortId, *credentials)))
            return false;
        // The list is looked at first: `wait()` counts only signals that arrive after it was
        // called, so a signal already received would make it time out.
        return !processed.isEmpty() || processed.wait(15000);
    }

    // Points the uploader at a scripted host instead of the real one.
    std::unique_ptr<ScriptedHost> scripted(QList<ScriptedHost::Answer> answers)
    {
        auto host = std::make_unique<ScriptedHost>();
        host->answers = std::move(answers);
        // Replaces the address the bed had set; the real host keeps running but gets none of these
        // uploads. The caller must hold the returned host for as long as an upload may still talk
        // to it.
        bed->p.settings->setValue(BunnyTusUploader::uploadHostKey, host->start().toString());
        return host;
    }

private Q_SLOTS:
    void init() { bed = std::make_unique<UploadTestBed>(); }
    // The old bed has to go before the next `init()`. Assigning over a living one would install
    // the new platform first and then uninstall the platform from the old bed's destructor.
    void cleanup() { bed.reset(); }

    void theCreationCarriesTheLengthMetadataAndSignedHeaders()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QString file = bed->writeBytes(QStringLiteral("movie.mp4"), 1000);
        QVERIFY(!upload(file, credentials, bed->payloadFor(QStringLiteral("S1"), credentials), QStringLiteral("Tour")));

        const auto created = bed->received("POST");
        // Exactly one creation, and it carries no movie bytes: the length is only announced in a
        // header.
        QCOMPARE(created.size(), 1);
        const LocalVideoHost::ReceivedRequest &post = created.first();
        QCOMPARE(post.path, QStringLiteral("/tusupload"));
        QCOMPARE(post.status, 201);
        QCOMPARE(post.bodySize, 0);
        QCOMPARE(post.header("Tus-Resumable"), QByteArray("1.0.0"));
        QCOMPARE(post.header("Upload-Length"), QByteArray("1000"));
        // The three pairs are compared as one string, so their order and separators are part of
        // what is checked.
        QCOMPARE(post.header("Upload-Metadata"),
                 "filetype " + base64("video/mp4") + ",title " + base64("Tour") + ",thumbnailTime " + base64("0"));
        QCOMPARE(post.header("AuthorizationSignature"), credentials.signature.toUtf8());
        QCOMPARE(post.header("AuthorizationExpire"), QByteArray::number(credentials.expiration));
        QCOMPARE(post.header("LibraryId"), QByteArray("local"));
        // The host uses the short's id as the video id, so the signed headers name the same "S1"
        // that was reserved.
        QCOMPARE(post.header("VideoId"), QByteArray("S1"));

        const auto patches = bed->received("PATCH");
        // The whole file goes in a single transfer from offset 0, and it repeats the signed
        // headers, because the host checks them on this request as well.
        QCOMPARE(patches.size(), 1);
        const LocalVideoHost::ReceivedRequest &patch = patches.first();
        QVERIFY(patch.path.startsWith(QStringLiteral("/tusupload/")));
        QCOMPARE(patch.status, 204);
        QCOMPARE(patch.bodySize, 1000);
        QCOMPARE(patch.header("Tus-Resumable"), QByteArray("1.0.0"));
        QCOMPARE(patch.header("Upload-Offset"), QByteArray("0"));
        QCOMPARE(patch.header("Content-Type"), QByteArray("application/offset+octet-stream"));
        QCOMPARE(patch.header("AuthorizationSignature"), credentials.signature.toUtf8());
        QCOMPARE(patch.header("AuthorizationExpire"), QByteArray::number(credentials.expiration));
        QCOMPARE(patch.header("LibraryId"), QByteArray("local"));
        QCOMPARE(patch.header("VideoId"), QByteArray("S1"));
    }

    void theTitleIsCutByCharacters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty sends the default") << QString() << QStringLiteral("QuillMere video");
        QTest::newRow("180 characters stay whole") << QString(180, u'a') << QString(180, u'a');
        QTest::newRow("200 characters send the first 180") << QString(200, u'b') << QString(180, u'b');
        // 182 characters, of which the first 180 end with "ä". That letter takes two bytes in
        // UTF-8, so a cut after 180 bytes would split it.
        const QString umlauts = QString(179, u'x') + QStringLiteral("äöü");
        QTest::newRow("the cut counts characters, not bytes") << umlauts << QString(179, u'x') + QStringLiteral("ä");
        // The letter and its combining accent are two code units but one visible character, the
        // 180th. The expected title is therefore 181 units long, and only the "z" falls away.
        const QString combined = QString(179, u'y') + QStringLiteral("e\u0301z");
        QTest::newRow("an accent stays with its letter") << combined << QString(179, u'y') + QStringLiteral("e\u0301");
    }

    void theTitleIsCutByCharacters()
    {
        QFETCH(QString, title);
        QFETCH(QString, sent);
        QCOMPARE(BunnyTusUploader::metadata(title),
                 "filetype " + base64("video/mp4") + ",title " + base64(sent) + ",thumbnailTime " + base64("0"));
    }

    void anEmptyFileFailsBeforeAnyRequest()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QString empty = bed->writeBytes(QStringLiteral("empty.mp4"), 0);
        // Code 1 stands for a file that cannot be uploaded, whether it is empty or, as in the next
        // check, does not exist.
        QCOMPARE(bunnyCode(upload(empty, credentials, bed->payloadFor(QStringLiteral("S1"), credentials))), 1);
        QCOMPARE(bunnyCode(upload(bed->path(QStringLiteral("missing.mp4")), credentials, {})), 1);
        // Looks at requests of every method, so not even a creation may have been sent.
        QVERIFY(bed->host->received().isEmpty());
    }

    void aForgedOrExpiredSignatureIsRefusedByTheHost()
    {
        const BunnyUploadCredentials signedOne = bed->reserve(QStringLiteral("S1"));
        const QString file = bed->writeBytes(QStringLiteral("movie.mp4"), 100);
        BunnyUploadCredentials forged = signedOne;
        // Swaps the first character for a different one and keeps the length: "0" becomes "1", and
        // anything else becomes "0".
        forged.signature[0] = forged.signature.at(0) == u'0' ? u'1' : u'0';
        BunnyUploadCredentials otherVideo = signedOne;
        // Signature and expiry stay those of S1, so this is refused only if the signature covers
        // the video's id.
        otherVideo.videoId = QStringLiteral("S2");
        BunnyUploadCredentials longer = signedOne;
        // One second more than was signed; accepting it would let a client extend its own
        // permission.
        longer.expiration += 1;
        for (const BunnyUploadCredentials &credentials : {forged, otherVideo, longer})
            QCOMPARE(bunnyCode(upload(file, credentials, {})), 2);
        // `advance()` takes a difference, so the present time is subtracted. With an expiry of
        // 5000 s and a clock at 4000000 ms this is 5001000 - 4000000 = 1001000 ms, which lands one
        // second past the expiry.
        bed->p.clock->advance((signedOne.expiration + 1) * 1000 - bed->p.clock->nowMs());
        QCOMPARE(bunnyCode(upload(file, signedOne, {})), 2);

        const auto created = bed->received("POST");
        // Three altered permissions and the expired one make four creations. Each stopped at its
        // 403, so no transfer followed and no copy of the movie was left waiting.
        QCOMPARE(created.size(), 4);
        for (const LocalVideoHost::ReceivedRequest &request : created)
            QCOMPARE(request.status, 403);
        QVERIFY(bed->received("PATCH").isEmpty());
        QVERIFY(bed->waitingCopies().isEmpty());
    }

    void aTransferWithAnotherVideosPermissionIsRefused()
    {
        const BunnyUploadCredentials first = bed->reserve(QStringLiteral("S1"));
        const BunnyUploadCredentials second = bed->reserve(QStringLiteral("S2"));
        QByteArray location;
        // Declares an upload of 10 bytes. The requests that follow depend on each other: the
        // refused ones must leave the stored offset at 0, or the first accepted one could not
        // start there.
        QCOMPARE(send("POST", bed->host->origin().resolved(QUrl("/tusupload")), first,
                      {{"Upload-Length", "10"}}, {}, &location),
                 201);
        const QUrl upload = bed->host->origin().resolved(QUrl(QString::fromLatin1(location)));
        const QList<std::pair<QByteArray, QByteArray>> patch{{"Upload-Offset", "0"},
                                                             {"Content-Type", "application/offset+octet-stream"}};
        // The permission for S2 is valid in itself, but this upload was created for S1.
        QCOMPARE(send("PATCH", upload, second, patch, QByteArray(10, 'x')), 403);
        // Nothing is stored yet, so a body that claims to continue at offset 4 would leave a hole.
        QCOMPARE(send("PATCH", upload, first, {{"Upload-Offset", "4"}, patch.at(1)}, QByteArray(6, 'x')), 409);
        QCOMPARE(send("PATCH", upload, first, {patch.at(0), {"Content-Type", "text/plain"}}, QByteArray(10, 'x')), 415);
        // One byte more than the declared length of 10.
        QCOMPARE(send("PATCH", upload, first, patch, QByteArray(11, 'x')), 400);
        // Accepted from offset 0 and stops at 4; the next request continues there with the
        // remaining 6 bytes and completes the movie.
        QCOMPARE(send("PATCH", upload, first, patch, QByteArray(4, 'x')), 204);
        QCOMPARE(send("PATCH", upload, first, {{"Upload-Offset", "4"}, patch.at(1)}, QByteArray(6, 'y')), 204);
        int status = 0;
        QCOMPARE(bed->get(QUrl(first.videoUrl), {}, &status), QByteArray(4, 'x') + QByteArray(6, 'y'));
        // A completed upload no longer exists under its address, so even a correctly signed
        // request finds nothing.
        QCOMPARE(send("PATCH", upload, first, {{"Upload-Offset", "10"}, patch.at(1)}, QByteArray(1, 'z')), 404);
    }

    void aBodyIsStoredAsItsPiecesArriveAndOneBeyondTheDeclaredLengthIsRefused()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QByteArray location = createUpload(credentials, 12);
        QVERIFY(!location.isEmpty());
        // The host keeps an unfinished body in its `parts` folder under the last segment of the
        // upload's address; watching that file shows what has been stored so far.
        const QString part = bed->path(QStringLiteral("host/parts/")) + QString::fromLatin1(location.split('/').last());
        QTcpSocket socket;
        QVERIFY(connectToHost(socket));

        // Refused from its head; its body is read past, and the connection serves the next request.
        socket.write(patchHead(location, credentials, 0, 13) + QByteArray(13, 'x'));
        QVERIFY(nextAnswer(socket).startsWith("HTTP/1.1 400 "));
        // The refused body must leave nothing behind, whether the host has made the file already
        // or not.
        QVERIFY(!QFileInfo::exists(part) || QFileInfo(part).size() == 0);

        // Announces 12 bytes but sends 4. The file reaching 4 bytes before the rest is sent shows
        // that pieces are stored as they come and not collected until the end.
        socket.write(patchHead(location, credentials, 0, 12) + "abcd");
        QTRY_COMPARE(QFileInfo(part).size(), 4);
        socket.write("efgh");
        QTRY_COMPARE(QFileInfo(part).size(), 8);
        socket.write("ijkl");
        const QByteArray answer = nextAnswer(socket);
        // The answer states the new offset, 4 + 4 + 4 = 12, which equals the declared length and
        // so completes the upload.
        QVERIFY2(answer.startsWith("HTTP/1.1 204 ") && answer.contains("Upload-Offset: 12\r\n"), answer.constData());
        QCOMPARE(bed->get(QUrl(credentials.videoUrl)), QByteArray("abcdefghijkl"));
        const auto patches = bed->received("PATCH");
        // Both requests travelled over the same socket, so the second entry also shows that the
        // connection stayed usable after the refusal.
        QCOMPARE(patches.size(), 2);
        QCOMPARE(patches.at(0).status, 400);
        QCOMPARE(patches.at(1).bodySize, 12);
    }

    void aBodyCutOffOnTheWayLeavesTheOffsetForTheNextOne()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QByteArray location = createUpload(credentials, 8);
        QVERIFY(!location.isEmpty());
        const QString part = bed->path(QStringLiteral("host/parts/")) + QString::fromLatin1(location.split('/').last());
        {
            // The inner scope decides when the connection breaks: the socket's destructor closes
            // it with 5 of the 8 announced bytes sent.
            QTcpSocket socket;
            QVERIFY(connectToHost(socket));
            socket.write(patchHead(location, credentials, 0, 8) + "xxxxx");
            // Waits until the host is known to be in the middle of the body; only then does the
            // competing request test anything.
            QTRY_COMPARE(QFileInfo(part).size(), 5);
            // While the body arrives, another one for the same upload would interleave with it.
            const QUrl upload = bed->host->origin().resolved(QUrl(QString::fromLatin1(location)));
            const QList<std::pair<QByteArray, QByteArray>> patch{{"Upload-Offset", "0"},
                                                                 {"Content-Type", "application/offset+octet-stream"}};
            QCOMPARE(send("PATCH", upload, credentials, patch, QByteArray(8, 'y')), 409);
        }
        // Once the host has seen the client go, the upload takes a body from offset 0 again, and the
        // five bytes that came before are written over.
        const QUrl upload = bed->host->origin().resolved(QUrl(QString::fromLatin1(location)));
        const QByteArray type = "application/offset+octet-stream";
        int status = 0;
        // The host notices the closed connection a little later and answers 409 until then, so the
        // request is repeated. The wait's own result is ignored because the status it ended with
        // is checked next.
        std::ignore = QTest::qWaitFor([&] {
            status = send("PATCH", upload, credentials, {{"Upload-Offset", "0"}, {"Content-Type", type}}, "12345678");
            return status != 409;
        });
        QCOMPARE(status, 204);
        // No "x" may remain at the start: the second body has to replace the first five bytes and
        // not follow them.
        QCOMPARE(bed->get(QUrl(credentials.videoUrl)), QByteArray("12345678"));
    }

    void aTransferCutOffByTheAppsEndIsSentAgainAtTheNextStart()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        QByteArray location;
        // The creation is made directly, because this test hands only the transfer to a session,
        // without the uploader around it.
        QCOMPARE(send("POST", bed->host->origin().resolved(QUrl("/tusupload")), credentials, {{"Upload-Length", "64"}}, {},
                      &location),
                 201);
        TransferRequest patch;
        patch.url = bed->host->origin().resolved(QUrl(QString::fromLatin1(location)));
        patch.method = "PATCH";
        patch.setHeader("Tus-Resumable", "1.0.0");
        patch.setHeader("Upload-Offset", "0");
        patch.setHeader("Content-Type", "application/offset+octet-stream");
        BunnyTusUploader::setAuthHeaders(patch, credentials);
        const QString file = bed->writeBytes(QStringLiteral("movie.mp4"), 64);
        const QString tables = bed->path(QStringLiteral("relaunch"));
        {
            // The app ends before the transfer could send anything.
            NetworkTransferSession first(QStringLiteral("s"), tables, *bed->p.clock);
            // No event loop runs between this call and the end of the scope, so the task exists
            // only in the session's table when the session is destroyed.
            first.startUpload(patch, file, QStringLiteral("mine"));
        }
        QVERIFY(bed->received("PATCH").isEmpty());

        {
            // The same name and folder are what let this session find the task of the first one.
            NetworkTransferSession next(QStringLiteral("s"), tables, *bed->p.clock);
            QCOMPARE(next.allTasks().size(), 1);
            QCOMPARE(next.allTasks().first().description, QStringLiteral("mine"));
            QList<TransferResult> results;
            // Connected before the event loop runs again, so an outcome delivered by the resumed
            // transfer cannot slip by.
            connect(&next, &BackgroundTransferSession::completed, this,
                    [&results](const TransferTask &, const TransferResult &result) { results.append(result); });
            QSignalSpy finished(&next, &BackgroundTransferSession::eventsFinished);
            // The signal tells that the session has no more outcomes to deliver, so the checks
            // after it see the final state: one result, no remaining task and a single PATCH at
            // the host.
            QVERIFY(finished.wait(10000));
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.first().httpStatus, 204);
            QVERIFY(next.allTasks().isEmpty());
            QCOMPARE(bed->received("PATCH").size(), 1);
        }
        // Delivered once: a later start, after this one has ended (the table is written on a thread of
        // its own, and what it has not written yet it writes as it goes), finds nothing left.
        NetworkTransferSession later(QStringLiteral("s"), tables, *bed->p.clock);
        QVERIFY(later.allTasks().isEmpty());
    }

    void creationAnswersWithoutAUsableAddressFailWithCode2()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QString file = bed->writeBytes(QStringLiteral("movie.mp4"), 100);
        // In turn: no address, an address with the wrong status, an address on another host, and
        // one on this machine that differs from the configured origin in scheme and port.
        const QList<ScriptedHost::Answer> answers{{201, {}},
                                                  {200, "/tusupload/x"},
                                                  {201, "http://example.invalid/tusupload/x"},
                                                  {201, "https://127.0.0.1/tusupload/x"}};
        for (const ScriptedHost::Answer &answer : answers) {
            // A new host for each answer keeps the lists of methods apart; it lives until the end
            // of the round, after the upload has failed.
            auto host = scripted({answer});
            QCOMPARE(bunnyCode(upload(file, credentials, {})), 2);
            // Only the creation: nothing was sent anywhere else.
            QCOMPARE(host->methods, QList<QByteArray>{"POST"});
        }
        QVERIFY(bed->waitingCopies().isEmpty());
    }

    void theUploadAddressStaysOnTheConfiguredHost_data()
    {
        QTest::addColumn<QString>("endpoint");
        // What the host answered; an empty `address` in a row stands for a refusal.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("address");
        const QString https = QStringLiteral("https://video.example/tusupload");
        const QString loopback = QStringLiteral("http://127.0.0.1:4711/tusupload");
        QTest::newRow("a path resolves on the endpoint's host") << https << "/tusupload/abc" << "https://video.example/tusupload/abc";
        // Host names are compared without regard to case, and the resulting address carries the
        // lower-case form.
        QTest::newRow("a full address on the same host is used") << https << "https://VIDEO.example/t/1" << "https://video.example/t/1";
        QTest::newRow("loopback keeps its port") << loopback << "/tusupload/abc" << "http://127.0.0.1:4711/tusupload/abc";
        QTest::newRow("another host is refused") << https << "https://other.example/tusupload/abc" << QString();
        QTest::newRow("plain http is refused") << https << "http://video.example/tusupload/abc" << QString();
        // The endpoint names no port and so means 443 for https; 8443 is another origin even
        // though the host is the same.
        QTest::newRow("another port is refused") << https << "https://video.example:8443/x" << QString();
        QTest::newRow("another loopback port is refused") << loopback << "http://127.0.0.1:80/x" << QString();
        QTest::newRow("a file address is refused") << https << "file:///etc/passwd" << QString();
        QTest::newRow("credentials in the address are refused") << https << "https://a:b@video.example/x" << QString();
        QTest::newRow("an empty location is refused") << https << "" << QString();
    }

    void theUploadAddressStaysOnTheConfiguredHost()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, location);
        QFETCH(QString, address);
        const std::optional<QUrl> resolved = BunnyTusUploader::uploadAddress(QUrl(endpoint), location.toUtf8());
        // A refusal has no value and is compared as an empty string, which matches the rows
        // without an address.
        QCOMPARE(resolved ? resolved->toString() : QString(), address);
    }

    void theUploadHostSettingAllowsHttpsOrThisMachineOnly_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("endpoint");
        // A bare name gets the https scheme; plain http has to be written out and is accepted only
        // for the loopback address.
        QTest::newRow("a host name means https") << "video.example" << "https://video.example/tusupload";
        QTest::newRow("https origin") << "https://video.example:8443" << "https://video.example:8443/tusupload";
        QTest::newRow("loopback over http") << "http://127.0.0.1:4711" << "http://127.0.0.1:4711/tusupload";
        QTest::newRow("http elsewhere is refused") << "http://video.example" << QString();
        QTest::newRow("nothing set") << "" << QString();
        // The setting names an origin, and the path `/tusupload` is added to it, so a setting with
        // a path of its own is turned down.
        QTest::newRow("a path is refused") << "https://video.example/upload" << QString();
    }

    void theUploadHostSettingAllowsHttpsOrThisMachineOnly()
    {
        QFETCH(QString, setting);
        QFETCH(QString, endpoint);
        // Overwrites the address of the bed's host. `endpoint()` only builds an address, so
        // nothing is sent to the hosts named in the rows.
        bed->p.settings->setValue(BunnyTusUploader::uploadHostKey, setting);
        const std::optional<QUrl> made = BunnyTusUploader::endpoint();
        QCOMPARE(made ? made->toString() : QString(), endpoint);
    }

    void aTransferAnsweredWith200FailsWithCode4AndLeavesNoCopy()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        // The creation succeeds and the transfer gets 200. Only 204 confirms stored bytes, so this
        // must count as a failure even though 200 is a success status in HTTP.
        auto host = scripted({{201, "/tusupload/abc"}, {200, {}}});
        const QVariantMap payload = bed->payloadFor(QStringLiteral("S1"), credentials);
        QCOMPARE(bunnyCode(upload(bed->writeBytes(QStringLiteral("movie.mp4"), 100), credentials, payload)), 4);
        QCOMPARE(host->methods, (QList<QByteArray>{"POST", "PATCH"}));
        QVERIFY(bed->waitingCopies().isEmpty());
        // A short must not be finalised after a failed transfer, although a complete payload had
        // been handed over with it.
        QVERIFY(bed->p.functions->callsTo(QStringLiteral("finalizeShortUpload")).isEmpty());
    }

    void aPublishedShortIsProcessingUntilTheHostMadeItsPicture()
    {
        const QString clip = bed->path(QStringLiteral("clip.mp4"));
        QVERIFY(writeTestClip(clip));
        // Set up before the upload, because the host may be done processing by the time the
        // repository's task ends.
        QSignalSpy processed(bed->host.get(), &LocalVideoHost::videoProcessed);
        FeedRepository repository;
        User author;
        author.uid = bed->uid;
        // Differs from the "ria" in the database on purpose, so that the published name shows
        // which of the two was used.
        author.username = QStringLiteral("forged name");
        QList<double> fractions;
        TaskProbe<ShortVideo> probe(repository.uploadShort(QStringLiteral("S1"), author, VehicleCategory::moped,
                                                           QStringLiteral("Tour #Moped"), clip, 3, 120,
                                                           [&fractions](double fraction) { fractions.append(fraction); }));
        QVERIFY(probe.waitDone(15000));
        const ShortVideo returned = probe.value();
        // The repository returns once the short is finalised and does not wait for the picture, so
        // the state is still `processing`.
        QCOMPARE(returned.processingStatus, ProcessingStatus::processing);
        QVERIFY(!fractions.isEmpty());
        QCOMPARE(fractions.last(), 1.0);

        // Finalised with the payload stored with the transfer.
        const QList<RecordedCall> finalised = bed->p.functions->callsTo(QStringLiteral("finalizeShortUpload"));
        // Exactly one call: finalising twice for one transfer would be an error even if both
        // carried the same data.
        QCOMPARE(finalised.size(), 1);
        QCOMPARE(finalised.first().data.value(QStringLiteral("shortId")), QVariant(QStringLiteral("S1")));
        QCOMPARE(finalised.first().data.value(QStringLiteral("succeeded")), QVariant(true));
        const QVariantMap shortData = finalised.first().data.value(QStringLiteral("shortData")).toMap();
        QCOMPARE(shortData.value(QStringLiteral("caption")), QVariant(QStringLiteral("Tour #Moped")));
        QCOMPARE(shortData.value(QStringLiteral("durationSeconds")), QVariant(qint64(3)));
        const QList<ShortVideo> &status = Platform::current().shared<VideoUploadStatus>().videos();
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().processingStatus, ProcessingStatus::processing);
        QVERIFY(bed->waitingCopies().isEmpty());

        // The author and tick come from the rider's own record, never from the payload.
        if (processed.isEmpty())
            QVERIFY(processed.wait(15000));
        // The signal's second argument tells whether the processing worked; the test with a file
        // that is no movie expects false here.
        QCOMPARE(processed.first().at(1), QVariant(true));
        const QVariantMap published = awaitTask(bed->p.database->getDocument(DocumentPath("shorts", "S1"))).data;
        QCOMPARE(published.value(QStringLiteral("authorUsername")), QVariant(QStringLiteral("ria")));
        QCOMPARE(published.value(QStringLiteral("authorIsVerified")), QVariant(true));
        QCOMPARE(published.value(QStringLiteral("processingStatus")), QVariant(ProcessingStatus::ready));

        int pictureStatus = 0;
        const QByteArray picture =
            bed->get(QUrl(published.value(QStringLiteral("thumbnailUrl")).toString()), {}, &pictureStatus);
        QCOMPARE(pictureStatus, 200);
        QImage image;
        QVERIFY(image.loadFromData(picture, "JPG"));
        // The size of the test clip's frames, so the picture was neither scaled nor cropped.
        QCOMPARE(image.size(), QSize(64, 96));
        // Only the clip's first frame is red, so this also shows which frame was taken. The wide
        // limits leave room for the losses of video and JPEG compression.
        QVERIFY(qRed(image.pixel(10, 10)) > 200 && qGreen(image.pixel(10, 10)) < 60);
    }

    // The rider deletes the account: the published short goes, and the host answers for neither its
    // movie nor its picture any more.
    void aDeletedRidersShortLeavesTheHost()
    {
        BunnyUploadCredentials credentials;
        QVERIFY(publishProcessed(QStringLiteral("S1"), &credentials));
        const QUrl movie(credentials.videoUrl);
        const QUrl picture(credentials.thumbnailUrl);
        int status = 0;
        // Fetched once before the erasure, so that the 404 later on can only come from the removal
        // and not from a picture that never existed.
        bed->get(picture, {}, &status);
        QCOMPARE(status, 200);

        AccountErasure erasure;
        // Registers what has to be erased with the account's media; nothing is removed until
        // `run()` is called with the rider's id.
        registerLocalMediaErasure(erasure, *bed->p.database, *bed->p.storage, bed->host.get());
        awaitTask(erasure.run(bed->uid));
        QVERIFY(!awaitTask(bed->p.database->getDocument(DocumentPath("shorts", "S1"))).exists);
        // The reservation must go together with the short, or the id would stay tied to an account
        // that no longer exists.
        QVERIFY(!awaitTask(bed->p.database->getDocument(DocumentPath("shortUploadReservations", "S1"))).exists);
        for (const QUrl &address : {movie, picture}) {
            bed->get(address, {}, &status);
            QCOMPARE(status, 404);
        }
    }

    // A removal is made on the host's thread without the caller waiting for it, and one asked for as
    // the host ends is made before it has ended: a removed short's files never outlive the app.
    void aRemovalAskedForAsTheHostEndsIsMade()
    {
        BunnyUploadCredentials credentials;
        QVERIFY(publishProcessed(QStringLiteral("S1"), &credentials));
        const QString folder = bed->path(QStringLiteral("host"));
        const QStringList files{folder + QStringLiteral("/videos/S1.mp4"), folder + QStringLiteral("/pictures/S1.jpg")};
        // Checked first, because files that had never been written would let the final check pass
        // without a removal.
        for (const QString &file : files)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));

        bed->host->removeVideo(QStringLiteral("S1"));
        // Follows the request at once, with no event loop in between, so the host's destructor has
        // to finish the pending removal.
        bed->host.reset();
        for (const QString &file : files)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    }

    // A write killed between its twin and the replacement leaves "<name>.<six letters or digits>":
    // a picture of a short deleted since, or the signing key. The host starting again removes them
    // and keeps everything else beside them.
    void aRestartedHostRemovesTheTwinsAKilledWriteLeft()
    {
        // The running host ends first; its cleaning happens at a start, so the files must be in
        // place before the next one.
        bed->host.reset();
        const QString folder = bed->path(QStringLiteral("host"));
        const QStringList twins{folder + QStringLiteral("/signing.key.a1B2c3"),
                                folder + QStringLiteral("/uploads.json.a1B2c3"),
                                folder + QStringLiteral("/pictures/S9.jpg.a1B2c3")};
        // Each of these misses the pattern in one way: no suffix at all, a name the host does not
        // write pictures under, and a suffix of seven letters where a twin has six characters.
        const QStringList others{folder + QStringLiteral("/pictures/S9.jpg"), folder + QStringLiteral("/pictures/S9.png.a1B2c3"),
                                 folder + QStringLiteral("/uploads.json.damaged")};
        for (const QString &file : twins + others) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write("left") == 4);
        }
        // Uses the same folder as before, so it finds the planted files just as a restarted app
        // would.
        bed->host = std::make_unique<LocalVideoHost>(folder, *bed->p.clock, *bed->p.database);
        QVERIFY(bed->host->start());
        for (const QString &twin : twins)
            QVERIFY2(!QFileInfo::exists(twin), qPrintable(twin));
        for (const QString &file : others)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    // A player opens the movie's address on the main thread and waits there (Qt's media backend
    // reads the start of the movie before setSource() returns): the host answers without that
    // thread, the movie as the media library reads it and then its picture.
    void aPlayerWaitingOnTheMainThreadIsAnswered()
    {
        const QString clip = bed->path(QStringLiteral("clip.mp4"));
        QVERIFY(writeTestClip(clip, 64, 96, 10));
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        QSignalSpy processed(bed->host.get(), &LocalVideoHost::videoProcessed);
        QVERIFY(!upload(clip, credentials, bed->payloadFor(QStringLiteral("S1"), credentials)));

        AVDictionary *options = nullptr;
        av_dict_set(&options, "rw_timeout", "5000000", 0); // microseconds: a silent host fails, never hangs
        AVFormatContext *context = nullptr;
        // Blocks this thread inside FFmpeg without running its event loop. A host that needed this
        // thread to answer would stay silent until the time-out, and the open would fail.
        const int opened = avformat_open_input(&context, credentials.videoUrl.toUtf8().constData(), nullptr, &options);
        // FFmpeg leaves the options it did not use in the dictionary, so it has to be freed
        // whether or not the open succeeded.
        av_dict_free(&options);
        QCOMPARE(opened, 0);
        const int found = avformat_find_stream_info(context, nullptr);
        const int stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const QSize size = stream >= 0 ? QSize(context->streams[stream]->codecpar->width, context->streams[stream]->codecpar->height)
                                       : QSize();
        // Closed before the checks: a failing one returns from the test and would leave the
        // connection open. The size has been copied out by then.
        avformat_close_input(&context);
        QVERIFY(found >= 0);
        QCOMPARE(size, QSize(64, 96));

        QFile original(clip);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Blocks this thread as well, so the plain download is held to the same demand as the
        // media library's reads.
        const BlockingHttpAnswer movie = blockingHttpGet(QUrl(credentials.videoUrl));
        QCOMPARE(movie.status, 200);
        QCOMPARE(movie.body, original.readAll());
        // Waiting for the picture runs the event loop again; only the requests themselves have to
        // work without it.
        if (processed.isEmpty())
            QVERIFY(processed.wait(15000));
        const BlockingHttpAnswer picture = blockingHttpGet(QUrl(credentials.thumbnailUrl));
        QCOMPARE(picture.status, 200);
        QCOMPARE(QImage::fromData(picture.body, "JPG").size(), QSize(64, 96));
    }

    void aFileThatIsNoMovieIsMarkedFailedByTheHost()
    {
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        QSignalSpy processed(bed->host.get(), &LocalVideoHost::videoProcessed);
        // The upload itself succeeds, since neither uploader nor host looks into the bytes on the
        // way; the failure appears only when the host tries to make the picture.
        QVERIFY(!upload(bed->writeBytes(QStringLiteral("noise.mp4"), 5000), credentials,
                        bed->payloadFor(QStringLiteral("S1"), credentials)));
        if (processed.isEmpty())
            QVERIFY(processed.wait(15000));
        QCOMPARE(processed.first().at(1), QVariant(false));
        const QVariantMap published = awaitTask(bed->p.database->getDocument(DocumentPath("shorts", "S1"))).data;
        // The short stays published and carries the failure in its state, where readers of the
        // document can see it.
        QCOMPARE(published.value(QStringLiteral("processingStatus")), QVariant(ProcessingStatus::failed));
    }

    void aLargeFileGoesInOnePatchAndPlaysBackByteIdentical()
    {
        // Not a multiple of the 65536-byte blocks that `writeBytes()` uses: 305 whole blocks and
        // 11520 bytes more, so the end of the file is an uneven piece.
        constexpr qint64 size = 20 * 1000 * 1000;
        const BunnyUploadCredentials credentials = bed->reserve(QStringLiteral("S1"));
        const QString file = bed->writeBytes(QStringLiteral("large.mp4"), size);
        QVERIFY(!upload(file, credentials, bed->payloadFor(QStringLiteral("S1"), credentials), QStringLiteral("Tour"),
                        nullptr, 60000));
        const auto patches = bed->received("PATCH");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().bodySize, size);

        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        const QUrl playback(credentials.videoUrl);
        int status = 0;
        QCOMPARE(bed->get(playback, {}, &status), bytes);
        QCOMPARE(status, 200);
        // Both ends of a byte range are included, so 0-1023 means 1024 bytes. In the same way the
        // range in the middle has 10065535 - 10000000 + 1 = 65536.
        QCOMPARE(bed->get(playback, "bytes=0-1023", &status), bytes.left(1024));
        QCOMPARE(status, 206);
        QCOMPARE(bed->get(playback, "bytes=10000000-10065535", &status), bytes.mid(10000000, 65536));
        // Without a first number the range counts from the end and asks for the last 100 bytes.
        QCOMPARE(bed->get(playback, "bytes=-100", &status), bytes.right(100));
        // Without a last number it runs to the end: bytes 19999990 to 19999999 are 10.
        QCOMPARE(bed->get(playback, "bytes=19999990-", &status), bytes.right(10));
        QCOMPARE(status, 206);
        // The last valid offset is 19999999, so this range starts just behind the file and cannot
        // be served.
        bed->get(playback, "bytes=20000000-", &status);
        QCOMPARE(status, 416);
    }
};

QUILLMERE_TEST_MAIN(VideoUploadTest)
#include "VideoUploadTest.moc"
