/*
 * Exercises the picture cache end to end against a loopback HTTP server and a temporary folder,
 * along with the background job helper. A typical test sets a route on the server, fetches its
 * address through a cache, then checks three places: the returned image, the file under the cache
 * folder, and the server's request count, which tells a download from a memory or disk hit.
 * Failures are expected as null images. Tests of limits derive them from the sizes of generated
 * pictures, so that a single byte decides the outcome.
 */
#include "backend/local/LocalFileStorage.h"
#include "core/WorkerPool.h"
#include "imagecache/BackgroundWork.h"
#include "imagecache/QMImageCache.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"
#include "TestRunner.h"
#include "tst_imagecache_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

using Body = LoopbackHttpServer::Body;
using Response = LoopbackHttpServer::Response;

// Encodes a plain picture in memory, so tests need no fixture files. The returned size also serves
// as the measure for caps and limits, which is why tests keep the bytes rather than encode again.
QByteArray pngBytes(QSize size, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Turns the asynchronous call into a blocking one by handing its task to awaitTask, so a test can
// check the disk and the server as soon as it returns.
QImage fetch(QMImageCache &cache, const QUrl &url)
{
    return awaitTask(cache.image(url), 15000);
}

// Gives an empty array for a missing file as well as for an empty one, so a test that must tell
// them apart also checks QFile::exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Has to return void because QVERIFY leaves the function with a bare return. The file is closed,
// and thereby flushed, when the helper ends, so a cache created afterwards sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// QTest runs init() and cleanup() around every test function and every data row, so no row sees
// the files or request counts of another. The _data functions run before init(), when both members
// are null, so rows may not use the server or the temporary folder.
class ImageCacheTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;

    // The cache folder lies one level below the temporary folder, so the cache has to make it.
    QString folder() const { return m_dir->filePath(QStringLiteral("caches/QMImageCache")); }
    // A stored picture is named by the key of its address alone, with no extension. Tests rely on
    // this to find, plant and age files behind the cache's back.
    QString storedPath(const QUrl &url) const { return folder() + QLatin1Char('/') + QMImageCache::key(url); }

private Q_SLOTS:
    // A proxy configured on the machine could otherwise receive the loopback requests, and the
    // request counts would no longer mean anything.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
    }

    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    // A pooled thread that let the exception go would end the whole app.
    void aFailedBackgroundJobThrowsInItsAwaiter()
    {
        std::function<int()> job = []() -> int { throw std::runtime_error("unreadable picture"); };
        // The exception's type has to survive the change of thread, not only its text: anything
        // other than a std::runtime_error would pass this catch and leave the test.
        try {
            awaitTask(runInBackground(std::move(job)));
            QFAIL("the job's failure did not reach its awaiter");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("unreadable picture"));
        }
    }

    // Qt's painting waits for Qt's global pool: a job there would hold up frames.
    void aBackgroundJobRunsOnTheWorkerPool()
    {
        // Both pools are asked from inside the job, because currentThread() only names the worker
        // there. The verdict travels back as the result, so that QVERIFY runs on the test's own
        // thread.
        std::function<bool()> job = [] {
            return workerPool().contains(QThread::currentThread())
                && !QThreadPool::globalInstance()->contains(QThread::currentThread());
        };
        QVERIFY(awaitTask(runInBackground(std::move(job))));
    }

    void keyIsTheSha256OfTheEncodedAddress()
    {
        const QUrl url(QStringLiteral("https://example.com/Pictures/a b.png"));
        // A fixed digest pins the names of files on disk. With a different derivation, a cache
        // would no longer find the pictures that earlier runs stored. The space in the address
        // makes the encoding matter.
        QCOMPARE(QMImageCache::key(url), QStringLiteral("f8f3aec9add357261262707ced029397a10cdd3a45c82836d05f4fb76c376fcb"));
        // Addresses differing only in the case of the path or in a trailing slash may name
        // different pictures, so they must not share a file.
        QVERIFY(QMImageCache::key(QUrl(QStringLiteral("https://example.com/pictures/a b.png"))) != QMImageCache::key(url));
        QVERIFY(QMImageCache::key(QUrl(QStringLiteral("https://example.com/Pictures/a b.png/"))) != QMImageCache::key(url));
    }

    void downloadsOnceThenServesFromMemory()
    {
        const QByteArray png = pngBytes({4, 3});
        m_server->route(QStringLiteral("/a.png"), Response::ok(png));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        QMImageCache cache(folder());
        // cachedImage() answers at once, and a miss is a null image rather than the start of a
        // download.
        QVERIFY(cache.cachedImage(url).isNull());

        const QImage first = fetch(cache, url);
        QCOMPARE(first.size(), QSize(4, 3));
        QCOMPARE(first.pixelColor(0, 0), QColor(Qt::red));
        // The disk holds the body exactly as downloaded, not a picture encoded anew from the
        // decoded image.
        QCOMPARE(fileBytes(storedPath(url)), png);
        QCOMPARE(cache.cachedImage(url).size(), QSize(4, 3));

        // A memory hit ends without waiting for anything.
        TaskProbe<QImage> again(cache.image(url));
        QVERIFY(again.isDone());
        QCOMPARE(again.value().size(), QSize(4, 3));
        QCOMPARE(m_server->requestCount(QStringLiteral("/a.png")), 1);
    }

    void newCacheOverTheSameFolderServesFromDisk()
    {
        m_server->route(QStringLiteral("/a.png"), Response::ok(pngBytes({4, 3})));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        {
            // The inner scope destroys the first cache, and its memory level with it, so only the
            // file can serve the second one.
            QMImageCache earlierRun(folder());
            QVERIFY(!fetch(earlierRun, url).isNull());
        }
        QMImageCache cache(folder());
        // The picture is on disk by now, yet cachedImage() reports a miss: it looks in memory
        // only. The fetch that follows reads the file and also fills the memory level, as the
        // later check shows.
        QVERIFY(cache.cachedImage(url).isNull());
        QCOMPARE(fetch(cache, url).size(), QSize(4, 3));
        QCOMPARE(cache.cachedImage(url).size(), QSize(4, 3));
        QCOMPARE(m_server->requestCount(QStringLiteral("/a.png")), 1);
    }

    void addressesOfTheLocalFileStoreResolveWithoutANetwork()
    {
        TestPlatform platform = TestPlatform::install();
        const QByteArray png = pngBytes({4, 3}, Qt::blue);
        // The bytes are a PNG although the name and the declared type say JPEG, so the fetch can
        // only succeed if the content decides the format.
        awaitTask(platform.storage->putData(QStringLiteral("users/u1/avatar.jpg"), png, QStringLiteral("image/jpeg")));
        const QUrl url = awaitTask(platform.storage->downloadUrl(QStringLiteral("users/u1/avatar.jpg")));

        QMImageCache cache(folder());
        const QImage image = fetch(cache, url);
        // Uninstalled before the comparisons, since a failing QCOMPARE returns at once and would
        // leave this platform installed for the tests that follow.
        Platform::uninstall();
        QCOMPARE(image.size(), QSize(4, 3));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(fileBytes(storedPath(url)), png);
    }

    void failuresYieldNoneAndStoreNothing_data()
    {
        QTest::addColumn<Response>("response");
        const QByteArray png = pngBytes({4, 3});
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
                               "<rect width=\"4\" height=\"3\" fill=\"red\"/></svg>";
        // The body is a valid picture, so only the status can cause the refusal. The redirect to
        // inline data works likewise: its target would decode if it were followed.
        QTest::newRow("404 with a picture as body") << Response::withStatus(404, png);
        QTest::newRow("500") << Response::withStatus(500, "server error");
        QTest::newRow("text instead of a picture") << Response::ok("<html>hello</html>");
        QTest::newRow("empty body") << Response::ok({});
        QTest::newRow("vector picture") << Response::ok(svg);
        QTest::newRow("truncated picture") << Response::ok(png.left(png.size() / 2));
        QTest::newRow("connection dropped") << Response::dropped();
        QTest::newRow("redirect to a local file") << Response::redirect(302, "file:///etc/hostname");
        QTest::newRow("redirect to inline data")
            << Response::redirect(302, "data:image/png;base64," + png.toBase64());
    }

    void failuresYieldNoneAndStoreNothing()
    {
        QFETCH(Response, response);
        m_server->route(QStringLiteral("/a.png"), response);
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        QMImageCache cache(folder());

        QVERIFY(fetch(cache, url).isNull());
        // At least once: a connection closed without an answer is retried by the network stack.
        QVERIFY(m_server->requestCount(QStringLiteral("/a.png")) >= 1);
        // A failure leaves no trace on either level, so nothing stored can stand in for the
        // picture when the address is asked for again.
        QVERIFY(!QFile::exists(storedPath(url)));
        QVERIFY(cache.cachedImage(url).isNull());
    }

    void followsRedirectsBetweenWebAddresses()
    {
        m_server->route(QStringLiteral("/old.png"), Response::redirect(301, "/new.png"));
        m_server->route(QStringLiteral("/new.png"), Response::ok(pngBytes({4, 3})));
        const QUrl url = m_server->url(QStringLiteral("/old.png"));
        QMImageCache cache(folder());

        QCOMPARE(fetch(cache, url).size(), QSize(4, 3));
        QCOMPARE(m_server->requestCount(QStringLiteral("/new.png")), 1);
        // The file is stored under the address that was asked for, not the one the redirect led
        // to. Otherwise the next request for the old address would miss the disk.
        QVERIFY(QFile::exists(storedPath(url)));
    }

    void refusedAddressesAreNeverRead_data()
    {
        QTest::addColumn<QString>("address");
        // Lies in the system's temporary folder because m_dir does not exist yet while rows are
        // built. The test function builds the same path again, so the two must stay equal, and it
        // removes the file itself.
        const QString localFile = QDir::temp().filePath(QStringLiteral("refused-by-the-image-cache.png"));
        QTest::newRow("local file") << QUrl::fromLocalFile(localFile).toString();
        QTest::newRow("resource") << QStringLiteral("qrc:/qt/qml/Quillmere/Design/picture.png");
        QTest::newRow("inline data") << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes({4, 3}).toBase64());
        // The server, and with it the port, only exists once init() has run, so the row carries a
        // placeholder that the test function fills in. Addresses without it pass through the
        // replacement unchanged.
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%PORT%/a.png");
        QTest::newRow("relative") << QStringLiteral("/a.png");
        QTest::newRow("web scheme without host") << QStringLiteral("http:///a.png");
        QTest::newRow("empty") << QString();
    }

    void refusedAddressesAreNeverRead()
    {
        QFETCH(QString, address);
        address.replace(QStringLiteral("%PORT%"), QString::number(m_server->url({}).port()));
        // Everything a refused address could reach holds a readable picture.
        m_server->route(QStringLiteral("/a.png"), Response::ok(pngBytes({4, 3})));
        const QString localFile = QDir::temp().filePath(QStringLiteral("refused-by-the-image-cache.png"));
        writeFile(localFile, pngBytes({4, 3}));
        QMImageCache cache(folder());

        QVERIFY(fetch(cache, QUrl(address)).isNull());
        QFile::remove(localFile);
        QCOMPARE(m_server->totalRequests(), 0);
        // The missing folder shows that a refusal comes before any write to disk, and that
        // constructing a cache does not create the folder either.
        QVERIFY(!QDir(folder()).exists());
    }

    void oversizedBodiesAreAbandoned_data()
    {
        QTest::addColumn<QByteArray>("announcedLength");
        // With an announced length the excess is known before the body arrives. Without one it
        // shows only in the bytes received so far, so both ways of noticing it are covered.
        QTest::newRow("announced length") << QByteArray("104857600");
        QTest::newRow("no length") << QByteArray();
    }

    void oversizedBodiesAreAbandoned()
    {
        QFETCH(QByteArray, announcedLength);
        // The body never ends: only the cache closing the connection ends this test.
        m_server->route(QStringLiteral("/big.png"), Response::endless(announcedLength));
        const QUrl url = m_server->url(QStringLiteral("/big.png"));
        QMImageCache cache(folder());

        QVERIFY(fetch(cache, url).isNull());
        // Waits because the server may notice the closed connection only after the fetch has
        // already ended.
        QTRY_COMPARE(m_server->clientAborts(), 1);
        QVERIFY(!QFile::exists(storedPath(url)));
    }

    void sizeCapIsInclusive_data()
    {
        QTest::addColumn<Body>("mode");
        // Added to the picture's size to give the cap. For a picture of 100 bytes, a slack of 0
        // sets the cap to 100 and the picture is kept, while -1 sets it to 99 and the picture is
        // refused.
        QTest::addColumn<qint64>("slack");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly the cap, with length") << Body::WithLength << qint64(0) << true;
        QTest::newRow("exactly the cap, without length") << Body::WithoutLength << qint64(0) << true;
        QTest::newRow("one byte over, with length") << Body::WithLength << qint64(-1) << false;
        QTest::newRow("one byte over, without length") << Body::WithoutLength << qint64(-1) << false;
    }

    void sizeCapIsInclusive()
    {
        QFETCH(Body, mode);
        QFETCH(qint64, slack);
        QFETCH(bool, kept);
        const QByteArray png = pngBytes({4, 3});
        m_server->route(QStringLiteral("/a.png"), Response::ok(png, mode));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        ImageCacheLimits limits;
        limits.maxImageBytes = png.size() + slack;
        QMImageCache cache(folder(), limits);

        QCOMPARE(!fetch(cache, url).isNull(), kept);
        QCOMPARE(QFile::exists(storedPath(url)), kept);
    }

    void unusableDiskFileIsRemovedAndFetchedAgain_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("found");
        // Starts with the PNG signature, so looking at the first bytes is not enough to find the
        // file unusable; it has to be decoded.
        const QByteArray garbage = "\x89PNG\r\n\x1a\n this is not the rest of a picture";
        const QByteArray tooLarge(pngBytes({4, 3}).size() + 1, 'x');
        QTest::newRow("corrupt, download succeeds") << garbage << 200 << true;
        QTest::newRow("corrupt, download fails") << garbage << 404 << false;
        QTest::newRow("over the cap, download succeeds") << tooLarge << 200 << true;
        QTest::newRow("empty, download succeeds") << QByteArray() << 200 << true;
    }

    void unusableDiskFileIsRemovedAndFetchedAgain()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, status);
        QFETCH(bool, found);
        const QByteArray png = pngBytes({4, 3});
        m_server->route(QStringLiteral("/a.png"), Response::withStatus(status, png));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        // The cache has not run yet, so the folder must be made by hand before a file can be
        // planted in it.
        QVERIFY(QDir().mkpath(folder()));
        writeFile(storedPath(url), stored);
        ImageCacheLimits limits;
        // Exactly the size of the good picture: the download still fits, while the planted file of
        // one byte more does not.
        limits.maxImageBytes = png.size();
        QMImageCache cache(folder(), limits);

        QCOMPARE(!fetch(cache, url).isNull(), found);
        QCOMPARE(m_server->requestCount(QStringLiteral("/a.png")), 1);
        QCOMPARE(fileBytes(storedPath(url)), found ? png : QByteArray());
        // The comparison above reads a missing file as empty, so this check proves that the bad
        // file is really gone when the download fails.
        QCOMPARE(QFile::exists(storedPath(url)), found);
    }

    void decodingStopsAtTheAllocationLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decoded");
        // 32-bit pixels: 256 x 256 take 0.25 MiB, 1024 x 1024 take 4 MiB.
        QTest::newRow("within the limit") << QSize(256, 256) << true;
        QTest::newRow("over the limit") << QSize(1024, 1024) << false;
    }

    void decodingStopsAtTheAllocationLimit()
    {
        QFETCH(QSize, size);
        QFETCH(bool, decoded);
        m_server->route(QStringLiteral("/a.png"), Response::ok(pngBytes(size)));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        ImageCacheLimits limits;
        // The limit of 1 MiB lies between the two rows: 0.25 MiB decodes, 4 MiB does not. The
        // warning expected below has to be registered before the fetch, and the test fails if it
        // never comes.
        limits.decodeAllocationLimitMiB = 1;
        QMImageCache cache(folder(), limits);
        if (!decoded)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exceeds the current allocation limit")));

        QCOMPARE(!fetch(cache, url).isNull(), decoded);
        QCOMPARE(QFile::exists(storedPath(url)), decoded);
    }

    void memoryLevelEvictsBeyondItsCostLimitAndFallsBackToDisk()
    {
        const QByteArray first = pngBytes({4, 3}, Qt::red);
        const QByteArray second = pngBytes({4, 3}, Qt::blue);
        m_server->route(QStringLiteral("/first.png"), Response::ok(first));
        m_server->route(QStringLiteral("/second.png"), Response::ok(second));
        const QUrl firstUrl = m_server->url(QStringLiteral("/first.png"));
        const QUrl secondUrl = m_server->url(QStringLiteral("/second.png"));
        ImageCacheLimits limits;
        // One byte short of two pictures: each takes 4 x 3 x 4 = 48 bytes, so the limit is 95. One
        // picture fits, and the second pushes out the first.
        limits.memoryCostLimit = 2 * QImage(4, 3, QImage::Format_ARGB32).sizeInBytes() - 1;
        QMImageCache cache(folder(), limits);

        QVERIFY(!fetch(cache, firstUrl).isNull());
        QVERIFY(!fetch(cache, secondUrl).isNull());
        QVERIFY(cache.cachedImage(firstUrl).isNull());
        QCOMPARE(cache.cachedImage(secondUrl).pixelColor(0, 0), QColor(Qt::blue));

        // The picture evicted from memory comes back from its file, so the request count stays at
        // 1.
        QCOMPARE(fetch(cache, firstUrl).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(m_server->requestCount(QStringLiteral("/first.png")), 1);
    }

    // A plain white PNG of 2048 x 2048 is a few kilobytes on the wire and 16 MiB in memory: the memory
    // level is bounded by what the images take there.
    void memoryLevelCountsDecodedBytes()
    {
        ImageCacheLimits limits;
        const qint64 decoded = QImage(512, 512, QImage::Format_ARGB32).sizeInBytes();
        limits.memoryCostLimit = 3 * decoded;
        QMImageCache cache(folder(), limits);
        QList<QUrl> urls;
        for (int i = 0; i < 6; ++i) {
            const QString path = QStringLiteral("/white-%1.png").arg(i);
            const QByteArray png = pngBytes({512, 512}, Qt::white);
            // Makes sure the test can tell the two measures apart: a picture decodes to 1048576
            // bytes, so its PNG must stay below a hundredth of that. Counted by encoded size, all
            // six would fit the limit.
            QVERIFY(png.size() * 100 < decoded);
            m_server->route(path, Response::ok(png));
            urls.append(m_server->url(path));
            QVERIFY(!fetch(cache, urls.last()).isNull());
        }
        // An evicted picture comes back null and adds 0 bytes, so the sum covers only what memory
        // still holds. With a limit of three pictures, at most three of the six can remain.
        qint64 held = 0;
        for (const QUrl &url : urls)
            held += cache.cachedImage(url).sizeInBytes();
        QVERIFY(held > 0);
        QVERIFY2(held <= limits.memoryCostLimit, qPrintable(QString::number(held)));
        QVERIFY(!cache.cachedImage(urls.last()).isNull());
    }

    // Reading a file from disk counts as a use: the file left alone longest goes first.
    void diskLevelEvictsTheLeastRecentlyUsedBeyondItsLimit()
    {
        const QByteArray a = pngBytes({8, 8}, Qt::red);
        const QByteArray b = pngBytes({8, 8}, Qt::green);
        const QByteArray c = pngBytes({8, 8}, Qt::blue);
        m_server->route(QStringLiteral("/a.png"), Response::ok(a));
        m_server->route(QStringLiteral("/b.png"), Response::ok(b));
        m_server->route(QStringLiteral("/c.png"), Response::ok(c));
        const QUrl aUrl = m_server->url(QStringLiteral("/a.png"));
        const QUrl bUrl = m_server->url(QStringLiteral("/b.png"));
        const QUrl cUrl = m_server->url(QStringLiteral("/c.png"));
        ImageCacheLimits limits;
        // One byte less than all three files: two always fit, the third forces an eviction, and
        // removing a single file is enough.
        limits.diskSizeLimit = a.size() + b.size() + c.size() - 1;
        {
            // Destroyed before the second cache starts, so that the next fetch of the first
            // picture has to read its file. A hit in memory would not show whether disk reads
            // count as uses.
            QMImageCache cache(folder(), limits);
            QVERIFY(!fetch(cache, aUrl).isNull());
            QVERIFY(!fetch(cache, bUrl).isNull());
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Sets clearly different ages instead of relying on the moments of writing, which lie
        // close together. The first file becomes the older, so it would be the one to go if the
        // read below did not count.
        for (const auto &[url, age] : {std::pair{aUrl, 100}, std::pair{bUrl, 50}}) {
            QFile file(storedPath(url));
            // Setting a file time needs an open file, and ReadWrite keeps the content where
            // WriteOnly would empty it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        }

        QMImageCache cache(folder(), limits);
        QVERIFY(!fetch(cache, aUrl).isNull()); // from disk: now the most recently used
        QCOMPARE(m_server->requestCount(QStringLiteral("/a.png")), 1);
        QVERIFY(!fetch(cache, cUrl).isNull());
        QVERIFY(QFile::exists(storedPath(aUrl)));
        QVERIFY(!QFile::exists(storedPath(bUrl)));
        QVERIFY(QFile::exists(storedPath(cUrl)));
    }

    void cancellingAbortsTheDownload()
    {
        m_server->route(QStringLiteral("/slow.png"), Response::held());
        const QUrl url = m_server->url(QStringLiteral("/slow.png"));
        QMImageCache cache(folder());
        CancellationSource source;

        TaskProbe<QImage> probe(cache.image(url, source.token()));
        // Cancelling only after the request has reached the server makes sure that a running
        // download is aborted, not one that never started.
        QTRY_COMPARE(m_server->requestCount(QStringLiteral("/slow.png")), 1);
        source.cancel();
        // cancel() returns before the task has ended; the end comes while waitDone() waits, and as
        // a null image rather than an exception.
        QVERIFY(!probe.isDone());
        QVERIFY(probe.waitDone());
        QVERIFY(probe.value().isNull());
        QTRY_COMPARE(m_server->clientAborts(), 1);
        QVERIFY(!QFile::exists(storedPath(url)));
    }

    void destroyingTheCacheEndsItsDownloads()
    {
        m_server->route(QStringLiteral("/slow.png"), Response::held());
        auto cache = std::make_unique<QMImageCache>(folder());

        TaskProbe<QImage> probe(cache->image(m_server->url(QStringLiteral("/slow.png"))));
        QTRY_COMPARE(m_server->requestCount(QStringLiteral("/slow.png")), 1);
        // The probe outlives the cache, so the pending task must still end, with a null image,
        // after its cache is gone. A task left hanging would keep its awaiter waiting.
        cache.reset();
        QVERIFY(probe.waitDone());
        QVERIFY(probe.value().isNull());
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code that way, and QTest finds the test slots through it.
QUILLMERE_TEST_GUILESS_MAIN(ImageCacheTest)
#include "tst_imagecache.moc"
