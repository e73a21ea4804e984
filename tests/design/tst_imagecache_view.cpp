/*
 * Runs CachedAsyncImage items, written in QML, against a loopback HTTP server and checks their
 * phase, implicit size and drawn pixels. A test sets routes on the server, builds an item with
 * create(), puts it into the window with show(), and waits for the outcome while the event loop
 * runs. Server, engine and window are built anew by init() and taken down by cleanup(), while the
 * temporary caches directory serves the whole run and is emptied of the image cache before each
 * test. Held answers let a test look at an item while its download is still under way.
 */
#include "imagecache/CachedAsyncImage.h"
#include "imagecache/QMImageCache.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"
#include "TestRunner.h"
#include "tst_imagecache_server.h"

#include <QBuffer>
#include <QDir>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Body = LoopbackHttpServer::Body;
using Response = LoopbackHttpServer::Response;

QByteArray encodedPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray encodedPng(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return encodedPng(image);
}

// 200 x 100 pixels in four upright stripes of 50: green, red, blue, yellow.
QByteArray stripes()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    const QColor colours[] = {Qt::green, Qt::red, Qt::blue, Qt::yellow};
    for (int x = 0; x < image.width(); ++x) {
        // The index x / 50 runs from 0 for x = 0 to 3 for x = 199, so width, stripe width and
        // number of colours have to change together.
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, colours[x / 50]);
    }
    return encodedPng(image);
}

} // namespace

class CachedAsyncImageTest : public QObject
{
    Q_OBJECT

private:
    // Outlives the single tests, because the environment variable set once in initTestCase()
    // points into it.
    QTemporaryDir m_caches;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // A new item with `url`, complete but not yet in a window. Written as a screen would write it.
    std::unique_ptr<CachedAsyncImage> create(const QUrl &url, CachedAsyncImage::FillMode fillMode = {})
    {
        // The QML text needs the enumerator's name. A value without a name gives an empty one, the
        // component then fails to compile, and create() returns null after printing the errors.
        const QByteArray fillName = QMetaEnum::fromType<CachedAsyncImage::FillMode>().valueToKey(int(fillMode));
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Quillmere.Design\n"
                          "CachedAsyncImage {\n"
                          "    readonly property bool showsPicture: phase === CachedAsyncImage.Success\n"
                          "    width: 100; height: 100\n"
                          "    fillMode: CachedAsyncImage." + fillName + "\n"
                          "}",
                          QUrl());
        // The initial properties are set before the item completes, so `url` is there from the
        // start as if it stood in the QML text.
        QObject *object = component.createWithInitialProperties({{QStringLiteral("url"), url}});
        if (!object)
            qWarning() << component.errors();
        return std::unique_ptr<CachedAsyncImage>(qobject_cast<CachedAsyncImage *>(object));
    }

    // This sets only the visual parent. Ownership stays with the unique_ptr that create()
    // returned, so the item leaves the scene when the test's own variable goes out of scope.
    void show(CachedAsyncImage *item) { item->setParentItem(m_window->contentItem()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_caches.isValid());
        // The shared cache lies in the caches directory, here a temporary one.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_caches.path()));
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void init()
    {
        TestPlatform::install();
        // Files stored by an earlier test would otherwise still lie on disk. The path depends on
        // XDG_CACHE_HOME, so initTestCase() has to run first.
        QDir(QMImageCache::defaultDirectory()).removeRecursively();
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        // White is what the "fit, above the picture" row expects where the picture does not cover
        // the item.
        m_window->setColor(Qt::white);
        // The same size as the items from create(), so a point in the item is the same point in
        // the window.
        m_window->resize(100, 100);
    }

    void cleanup()
    {
        // The reverse of the order in init(): window and engine go while the server still exists.
        // The items are local to the test functions and are gone by now.
        m_window.reset();
        m_engine.reset();
        m_server.reset();
        Platform::uninstall();
    }

    void sharedCacheLiesInTheCachesDirectory()
    {
        QCOMPARE(QMImageCache::shared().directory(), QMImageCache::defaultDirectory());
        QVERIFY(QMImageCache::defaultDirectory().startsWith(m_caches.path()));
        QVERIFY(QMImageCache::defaultDirectory().endsWith(QLatin1String("/QMImageCache")));
    }

    void noAddressShowsEmptyAndLoadsNothing()
    {
        m_server->route(QStringLiteral("/a.png"), Response::ok(encodedPng({4, 3})));
        const auto empty = create(QUrl());
        const auto other = create(m_server->url(QStringLiteral("/a.png")));
        show(empty.get());
        show(other.get());
        // Both would have asked the same server by the time the other has its answer.
        QTRY_COMPARE(other->phase(), CachedAsyncImage::Phase::Success);
        QCOMPARE(empty->phase(), CachedAsyncImage::Phase::Empty);
        // The total covers every path, and the server counts a request before it looks up the
        // route, so a request for an unrouted path would show here as well.
        QCOMPARE(m_server->totalRequests(), 1);
    }

    void pictureInMemoryShowsFromConstruction()
    {
        m_server->route(QStringLiteral("/a.png"), Response::ok(encodedPng({4, 3})));
        const QUrl url = m_server->url(QStringLiteral("/a.png"));
        // Loading the picture once through the shared cache puts it in memory, which is the state
        // the item is to find.
        QVERIFY(!awaitTask(QMImageCache::shared().image(url), 15000).isNull());

        const auto item = create(url);
        // Compared without waiting, and the item never enters a window: the phase has to be
        // Success as soon as create() returns, and the QML binding has to have seen it too.
        QCOMPARE(item->phase(), CachedAsyncImage::Phase::Success);
        QVERIFY(item->property("showsPicture").toBool());
        QCOMPARE(QSizeF(item->implicitWidth(), item->implicitHeight()), QSizeF(4, 3));
    }

    void drawsThePictureByFillMode_data()
    {
        QTest::addColumn<CachedAsyncImage::FillMode>("fillMode");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        using Fill = CachedAsyncImage::FillMode;
        // Stretch squeezes 200 x 100 into 100 x 100, so each stripe is 25 wide: x = 10 is green
        // and x = 90 is yellow, at any height.
        QTest::newRow("stretch, left") << Fill::Stretch << QPoint(10, 50) << QColor(Qt::green);
        QTest::newRow("stretch, right") << Fill::Stretch << QPoint(90, 50) << QColor(Qt::yellow);
        QTest::newRow("stretch, top") << Fill::Stretch << QPoint(10, 5) << QColor(Qt::green);
        // Fit halves the picture to 100 x 50 and centres it from y = 25 to 75. Both ends stay
        // visible at y = 50, and y = 10 lies outside the picture.
        QTest::newRow("fit, left") << Fill::PreserveAspectFit << QPoint(10, 50) << QColor(Qt::green);
        QTest::newRow("fit, right") << Fill::PreserveAspectFit << QPoint(90, 50) << QColor(Qt::yellow);
        QTest::newRow("fit, above the picture") << Fill::PreserveAspectFit << QPoint(50, 10) << QColor(Qt::white);
        // Crop keeps the full height at scale 1 and shows source columns 50 to 149. x = 10 is
        // source column 60, red, and x = 90 is column 140, blue.
        QTest::newRow("crop, left") << Fill::PreserveAspectCrop << QPoint(10, 50) << QColor(Qt::red);
        QTest::newRow("crop, right") << Fill::PreserveAspectCrop << QPoint(90, 50) << QColor(Qt::blue);
        QTest::newRow("crop, top") << Fill::PreserveAspectCrop << QPoint(10, 5) << QColor(Qt::red);
    }

    void drawsThePictureByFillMode()
    {
        QFETCH(CachedAsyncImage::FillMode, fillMode);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        m_server->route(QStringLiteral("/stripes.png"), Response::ok(stripes()));
        const auto item = create(m_server->url(QStringLiteral("/stripes.png")), fillMode);
        show(item.get());
        m_window->show();
        // The window has to be on screen before its content is grabbed below.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        QTRY_COMPARE(item->phase(), CachedAsyncImage::Phase::Success);
        // The implicit size is that of the picture itself, the same for each fill mode and
        // independent of the item's 100 x 100.
        QCOMPARE(QSizeF(item->implicitWidth(), item->implicitHeight()), QSizeF(200, 100));
        // The exact comparison works because the points lie well inside a stripe, where smoothing
        // at the stripe edges does not reach.
        QCOMPARE(m_window->grabWindow().pixelColor(point), colour);
    }

    void failedLoadShowsFailure()
    {
        m_server->route(QStringLiteral("/missing.png"), Response::withStatus(404, "not found"));
        const auto item = create(m_server->url(QStringLiteral("/missing.png")));
        show(item.get());
        QTRY_COMPARE(item->phase(), CachedAsyncImage::Phase::Failure);
    }

    void newAddressKeepsTheOldPictureUntilItsResult_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<CachedAsyncImage::Phase>("phase");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("new picture") << Response::ok(encodedPng({6, 5})) << CachedAsyncImage::Phase::Success
                                     << QSizeF(6, 5);
        // A failure drops the old picture too, hence the size of zero.
        QTest::newRow("new address fails") << Response::withStatus(404, "not found") << CachedAsyncImage::Phase::Failure
                                           << QSizeF(0, 0);
    }

    void newAddressKeepsTheOldPictureUntilItsResult()
    {
        QFETCH(Response, answer);
        QFETCH(CachedAsyncImage::Phase, phase);
        QFETCH(QSizeF, size);
        m_server->route(QStringLiteral("/old.png"), Response::ok(encodedPng({4, 3})));
        m_server->route(QStringLiteral("/new.png"), Response::held());
        const auto item = create(m_server->url(QStringLiteral("/old.png")));
        show(item.get());
        QTRY_COMPARE(item->phase(), CachedAsyncImage::Phase::Success);

        item->setUrl(m_server->url(QStringLiteral("/new.png")));
        // Once the server has the request and holds it, the item is surely between two pictures,
        // and the next two checks look at that state.
        QTRY_COMPARE(m_server->requestCount(QStringLiteral("/new.png")), 1);
        QCOMPARE(item->phase(), CachedAsyncImage::Phase::Success);
        QCOMPARE(QSizeF(item->implicitWidth(), item->implicitHeight()), QSizeF(4, 3));

        m_server->release(QStringLiteral("/new.png"), answer);
        // Wait for the size, not the phase: in the "new picture" row the phase is already Success
        // from the old picture, so waiting for it would end at once.
        QTRY_COMPARE(QSizeF(item->implicitWidth(), item->implicitHeight()), size);
        QCOMPARE(item->phase(), phase);
    }

    void clearingTheAddressShowsEmpty()
    {
        m_server->route(QStringLiteral("/a.png"), Response::ok(encodedPng({4, 3})));
        const auto item = create(m_server->url(QStringLiteral("/a.png")));
        show(item.get());
        QTRY_COMPARE(item->phase(), CachedAsyncImage::Phase::Success);

        item->setUrl(QUrl());
        // No waiting here: clearing the address has to take effect within setUrl().
        QCOMPARE(item->phase(), CachedAsyncImage::Phase::Empty);
        QCOMPARE(item->implicitWidth(), 0.0);
    }

    void leavingTheScreenCancelsTheDownloadAndKeepsThePhase_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("removed from the window") << false;
        QTest::newRow("destroyed") << true;
    }

    void leavingTheScreenCancelsTheDownloadAndKeepsThePhase()
    {
        QFETCH(bool, destroy);
        m_server->route(QStringLiteral("/slow.png"), Response::held());
        auto item = create(m_server->url(QStringLiteral("/slow.png")));
        show(item.get());
        // The request has to be at the server before the item leaves, since the server counts an
        // abort only for a connection whose request it has read.
        QTRY_COMPARE(m_server->requestCount(QStringLiteral("/slow.png")), 1);

        if (destroy)
            item.reset();
        else
            item->setParentItem(nullptr);
        // The held route is never released, so the connection can only end from the client's side,
        // which is what clientAborts() counts.
        QTRY_COMPARE(m_server->clientAborts(), 1);
        // In the "destroyed" row there is no item left to ask. In the other, the phase is still
        // Empty because no picture ever arrived.
        if (item)
            QCOMPARE(item->phase(), CachedAsyncImage::Phase::Empty);
    }
};

QUILLMERE_TEST_MAIN(CachedAsyncImageTest)
#include "tst_imagecache_view.moc"
