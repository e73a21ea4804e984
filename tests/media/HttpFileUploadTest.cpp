/*
 * Drives single-file uploads against a small server on the loopback interface and checks the
 * outcome each one reports. A test builds a request with `patchTo()`, a file with `fileOf()` or
 * `HeldFile`, and starts the upload by constructing it; an `Outcomes` object then collects what
 * its signal delivers. Server and test share one thread, so bytes move only while a test waits in
 * the event loop. `HeldFile` blocks inside a read on whichever thread makes it, which lets the
 * tests see whether the starting thread stays free. Simulated time moves only when a test advances
 * `clock`.
 */
#include "TestRunner.h"

#include "testing/TestClock.h"
#include "transfers/HttpFileUpload.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// A host on the loopback interface that keeps what one client sends and answers `answer` once it
// holds the request's head and `answerAfter` bytes of its body; -1 never answers.
class RawHost final : public QObject
{
public:
    QByteArray answer = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    qint64 answerAfter = 0;
    // When set, the connection closes once the answer is written out; `disconnectFromHost()` sends
    // pending bytes first, so the answer is not cut.
    bool closeAfterAnswer = true;
    // Head and body as they came off the wire, appended piece by piece; the tests split them at
    // the first blank line.
    QByteArray received;

    RawHost()
    {
        // Port 0 lets the system pick a free port, so the address is known only after this call;
        // `url()` reads the port from the listening server.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = m_server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, this, [this, client] {
                received += client->readAll();
                const qsizetype headEnd = received.indexOf("\r\n\r\n");
                // The body's size is what follows the blank line: with the blank line at index 96
                // and 105 bytes received, 105 - 96 - 4 = 5 body bytes have come. `m_answered` is
                // needed because this runs again for each later piece, and the answer must be
                // written once.
                if (answerAfter >= 0 && !m_answered && headEnd >= 0 && received.size() - headEnd - 4 >= answerAfter) {
                    m_answered = true;
                    client->write(answer);
                    if (closeAfterAnswer)
                        client->disconnectFromHost();
                }
            });
        });
    }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }

private:
    QTcpServer m_server;
    bool m_answered = false;
};

// Writes the content, then reopens the file so that the caller gets it readable from its start.
// The name is fixed, so a second call with the same folder overwrites the first file; the file
// itself stays on disk after the returned object is gone.
std::unique_ptr<QFile> fileOf(const QTemporaryDir &dir, const QByteArray &content)
{
    auto file = std::make_unique<QFile>(dir.filePath(QStringLiteral("body.bin")));
    file->open(QIODevice::WriteOnly);
    file->write(content);
    file->close();
    file->open(QIODevice::ReadOnly);
    return file;
}

// A file whose reads wait until the test lets them go (or 20 s pass), as a read of a busy disk
// does; it tells whether that read is waiting now and whether the file is gone.
class HeldFile final : public QFile
{
public:
    // The state a test shares with its `HeldFile`. Both hold it through a shared pointer, because
    // the file may be destroyed after the upload that owned it, and its destructor still writes
    // here.
    struct Gate
    {
        QMutex lock;
        QWaitCondition opened;
        bool released = false;
        // Atomic because the test polls it from its own thread without taking the lock.
        std::atomic<bool> holding = false;
        std::atomic<bool> gone = false;

        void release()
        {
            // The flag changes under the same lock the reader holds between its check and its
            // wait; otherwise a release falling between the two would be missed and the read would
            // sleep out its 20 seconds.
            const QMutexLocker locked(&lock);
            released = true;
            opened.wakeAll();
        }
    };

    HeldFile(const QString &path, std::shared_ptr<Gate> gate) : QFile(path), m_gate(std::move(gate)) {}
    ~HeldFile() override { m_gate->gone = true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        {
            QMutexLocker locked(&m_gate->lock);
            m_gate->holding = true;
            // `released` stays true, so once the gate has opened, later reads of the file pass
            // without waiting.
            if (!m_gate->released)
                m_gate->opened.wait(&m_gate->lock, 20000);
            m_gate->holding = false;
        }
        // The lock has been dropped by now, so the real read never keeps `release()` waiting.
        return QFile::readData(data, maxSize);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

// Makes a repeatable body that the received bytes can be compared with. The cast keeps the low 8
// bits: index 0 gives 0, index 1 gives 7919 >> 3 = 989, kept as 221, and index 2 gives 1979, kept
// as 187.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

} // namespace

class HttpFileUploadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    TestClock clock;

    static TransferRequest patchTo(const QUrl &url)
    {
        TransferRequest request;
        request.url = url;
        request.method = "PATCH";
        request.setHeader("Upload-Offset", "0");
        // The connection frames the body itself: a length given by the caller is not sent twice.
        request.setHeader("Content-Length", "1");
        return request;
    }

    // Collects the outcomes of `upload`; one is expected.
    struct Outcomes
    {
        QList<TransferResult> results;

        // The connection stores a raw pointer to this object, so it must stay where it is while
        // the upload can still report. The tests connect after the upload's constructor has run,
        // so they also rely on the outcome arriving later, through the event loop.
        explicit Outcomes(HttpFileUpload &upload)
        {
            QObject::connect(&upload, &HttpFileUpload::finished, &upload,
                             [this](const TransferResult &result) { results.append(result); });
        }

        TransferResult wait()
        {
            // Waiting here runs the event loop that both the host and the upload's signals need. A
            // helper that returns a value cannot use QVERIFY, so a missing outcome ends the
            // program instead.
            if (!QTest::qWaitFor([this] { return !results.isEmpty(); }, 10000))
                qFatal("the upload did not end");
            // Gives a second, unwanted outcome a moment to show up before the count is checked.
            QTest::qWait(10);
            if (results.size() != 1)
                qFatal("the upload ended more than once");
            return results.first();
        }
    };

private slots:
    void theWholeFileGoesAfterOneHeadInPiecesAndTheStatusIsTheResult()
    {
        RawHost host;
        // The 17 extra bytes keep the size, 5242897, off any round piece size, so the last piece
        // is a short one.
        const QByteArray body = patterned(5 * 1024 * 1024 + 17);
        // The host answers only once it holds the whole body, so a 204 also proves that everything
        // arrived.
        host.answerAfter = body.size();
        HttpFileUpload upload(patchTo(host.url(QStringLiteral("/tusupload/abc?x=1"))), fileOf(dir, body), clock);
        QSignalSpy progressed(&upload, &HttpFileUpload::progressed);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, 204);
        QVERIFY(!result.error);

        const qsizetype headEnd = host.received.indexOf("\r\n\r\n");
        const QByteArray head = host.received.left(headEnd + 4);
        QVERIFY(head.startsWith("PATCH /tusupload/abc?x=1 HTTP/1.1\r\n"));
        QVERIFY(head.contains("\r\nHost: 127.0.0.1:"));
        QVERIFY(head.contains("\r\nUpload-Offset: 0\r\n"));
        // `patchTo()` asked for a length of 1; the head must carry one length field, and the next
        // check shows that it is the file's real size.
        QCOMPARE(head.count("Content-Length"), 1);
        QVERIFY(head.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"));
        QVERIFY(host.received.mid(headEnd + 4) == body);
        // Reports as a progress bar shows them: a hundred or so, rising, ending at the whole file.
        QVERIFY(progressed.size() >= 2 && progressed.size() <= 110);
        QCOMPARE(progressed.last().at(0).toLongLong(), qint64(body.size()));
        QCOMPARE(progressed.last().at(1).toLongLong(), qint64(body.size()));
    }

    // A read that holds its thread (a movie on a busy disk) never holds the thread that started the
    // upload: it serves its events meanwhile, and gets the progress and the outcome on itself.
    void aHeldReadOfTheFileLeavesTheCallersThreadFree()
    {
        RawHost host;
        const QByteArray body = patterned(3 * 1024 * 1024 + 5);
        host.answerAfter = body.size();
        const std::shared_ptr<HeldFile::Gate> gate = std::make_shared<HeldFile::Gate>();
        // The object returned by `fileOf()` lives only to the end of this statement. Its name is
        // all that is used, since the written file stays in the folder.
        auto file = std::make_unique<HeldFile>(fileOf(dir, body)->fileName(), gate);
        file->open(QIODevice::ReadOnly);
        HttpFileUpload upload(patchTo(host.url(QStringLiteral("/u"))), std::move(file), clock);
        QList<QThread *> signalled;
        connect(&upload, &HttpFileUpload::progressed, this, [&signalled] { signalled.append(QThread::currentThread()); });
        Outcomes finished(upload);

        // Seen only when this thread's event loop runs while the read waits.
        const bool servedWhileHeld = QTest::qWaitFor([&gate] { return gate->holding.load(); }, 10000);
        // Opened before the check: a failing QVERIFY returns at once and would leave the reading
        // thread waiting for its time-out.
        gate->release();
        QVERIFY(servedWhileHeld);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, 204);
        QVERIFY(host.received.endsWith(body));
        QVERIFY(!signalled.isEmpty());
        QVERIFY(std::all_of(signalled.cbegin(), signalled.cend(), [this](QThread *thread) { return thread == this->thread(); }));
    }

    void anUploadStoppedWhileItsReadIsHeldEndsWithoutWaitingOrAnOutcome()
    {
        RawHost host;
        // A host that never answers rules out an outcome caused by an answer, so any result seen
        // later would come from the stop itself.
        host.answerAfter = -1;
        const std::shared_ptr<HeldFile::Gate> gate = std::make_shared<HeldFile::Gate>();
        auto file = std::make_unique<HeldFile>(fileOf(dir, patterned(1024 * 1024))->fileName(), gate);
        file->open(QIODevice::ReadOnly);
        auto upload = std::make_unique<HttpFileUpload>(patchTo(host.url(QStringLiteral("/u"))), std::move(file), clock);
        Outcomes finished(*upload);
        const bool servedWhileHeld = QTest::qWaitFor([&gate] { return gate->holding.load(); }, 10000);
        if (!servedWhileHeld)
            gate->release();
        QVERIFY(servedWhileHeld);

        upload.reset();
        // Still held: the stop did not wait for the read.
        QVERIFY(gate->holding);
        gate->release();
        // The file object must still be destroyed once its read returns, although the upload that
        // was given it is already gone.
        QVERIFY(QTest::qWaitFor([&gate] { return gate->gone.load(); }, 5000));
        QTest::qWait(20);
        // `finished` outlives the upload, so it can be looked at here; an outcome reported during
        // or after the stop would be in it.
        QVERIFY(finished.results.isEmpty());
    }

    void aFileThatCannotBeOpenedFailsTheUpload()
    {
        RawHost host;
        // Handed over unopened and with no file behind the name, so opening it has to fail inside
        // the upload. Status 0 with an error text is how the tests recognise an upload that got no
        // HTTP answer.
        auto missing = std::make_unique<QFile>(dir.filePath(QStringLiteral("missing.bin")));
        HttpFileUpload upload(patchTo(host.url(QStringLiteral("/u"))), std::move(missing), clock);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, 0);
        QVERIFY(result.error && !result.error->isEmpty());
        QVERIFY(host.received.isEmpty());
    }

    void anAnswerBeforeTheBodysEndIsTheResult_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        // Rows give the raw bytes the host writes and the status the upload must report for them.
        QTest::newRow("a refusal") << QByteArray("HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\n\r\n") << 413;
        // Both heads arrive in one write. The 1xx answer is only interim, so the result must be
        // the 403 that follows it and not 100.
        QTest::newRow("after an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n") << 403;
    }

    void anAnswerBeforeTheBodysEndIsTheResult()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        RawHost host;
        host.answer = answer;
        // Kept open: a host that closes while the client still sends makes the kernel reset the
        // connection, which may drop the answer before the client reads it.
        host.closeAfterAnswer = false;
        // `answerAfter` stays 0, so the answer goes out once the head is complete, while most of
        // the 16 MiB body can still be on its way.
        HttpFileUpload upload(patchTo(host.url(QStringLiteral("/u"))), fileOf(dir, patterned(16 * 1024 * 1024)), clock);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, status);
        QVERIFY(!result.error);
    }

    void withoutAnHttpAnswerTheUploadFails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("the host closes without answering") << QByteArray();
        // A blank line ends this text, so it looks like a complete head; only its first line shows
        // that it is not HTTP.
        QTest::newRow("the host answers something else") << QByteArray("SSH-2.0-Something\r\n\r\n");
        // One field of 71680 bytes with no blank line after it, so the head never ends however
        // much of it is read.
        QTest::newRow("an answer's head without end") << QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(70 * 1024, 'x');
    }

    void withoutAnHttpAnswerTheUploadFails()
    {
        QFETCH(QByteArray, answer);
        RawHost host;
        host.answer = answer;
        HttpFileUpload upload(patchTo(host.url(QStringLiteral("/u"))), fileOf(dir, patterned(1000)), clock);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, 0);
        QVERIFY(result.error && !result.error->isEmpty());
    }

    void aHostThatStaysSilentFailsTheUploadAfterItsTimeOut()
    {
        RawHost host;
        host.answerAfter = -1;
        TransferRequest request = patchTo(host.url(QStringLiteral("/u")));
        request.timeoutMs = 60'000;
        const QByteArray body = patterned(1000);
        HttpFileUpload upload(request, fileOf(dir, body), clock);
        Outcomes finished(upload);
        // The body must have arrived before the clock moves, so that the simulated silence begins
        // after the last byte was sent.
        QVERIFY(QTest::qWaitFor([&] { return host.received.endsWith(body); }, 5000));
        // One second short of the 60-second limit: after a short real wait for pending events, no
        // outcome may be there.
        clock.advance(59'000);
        QTest::qWait(20);
        QVERIFY(finished.results.isEmpty());
        // The simulated silence is now 119 seconds, beyond the limit even if it were counted from
        // the previous step's start.
        clock.advance(60'000);
        const TransferResult result = finished.wait();
        QCOMPARE(result.httpStatus, 0);
        QVERIFY(result.error && result.error->contains(QLatin1String("timed out")));
    }

    void aFieldWithALineBreakIsNeverSent()
    {
        RawHost host;
        TransferRequest request = patchTo(host.url(QStringLiteral("/u")));
        // Written out as it stands, this value would end its own line and add a field named
        // `Injected` to the head. The upload must fail instead of sending it.
        request.setHeader("VideoId", "abc\r\nInjected: yes");
        HttpFileUpload upload(request, fileOf(dir, "x"), clock);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QVERIFY(result.error);
        QVERIFY(!host.received.contains("Injected"));
    }

    void anAddressOtherThanHttpFails()
    {
        // The scheme alone must end the upload; the failure still arrives through the signal, like
        // that of a broken connection.
        HttpFileUpload upload(patchTo(QUrl(QStringLiteral("ftp://127.0.0.1/u"))), fileOf(dir, "x"), clock);
        Outcomes finished(upload);
        const TransferResult result = finished.wait();
        QVERIFY(result.error);
    }
};

// The include after this line brings in the meta-object code that moc generates for the test
// class; a class with Q_OBJECT declared in a .cpp file does not link without it.
QUILLMERE_TEST_GUILESS_MAIN(HttpFileUploadTest)

#include "HttpFileUploadTest.moc"
