#include "components/ScreenTypes.h"
#include "TestRunner.h"

#include "core/FirstFrameGate.h"

#include <QAtomicInt>
#include <QFile>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Holds Qt's QML loader thread where it asks for `held` (an import of the file being loaded), as a
// busy machine that does not run that thread would, until the test lets it go.
class StalledLoaderThread : public QQmlAbstractUrlInterceptor
{
public:
    QUrl held;
    QSemaphore reached;
    QSemaphore release;
    // The loader thread is held just now.
    QAtomicInt holding;

    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url == held && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            holding.storeRelaxed(1);
            reached.release();
            // Bounded, so that a UI thread that does wait shows as a failure instead of a hang.
            release.tryAcquire(1, 20'000);
            holding.storeRelaxed(0);
        }
        return url;
    }
};

} // namespace

// What a Loader given a file by its address gets from ScreenTypes: the file's type loaded on Qt's
// loader thread, handed over at once while loaded, later while it loads, never with the UI thread
// waiting for that thread, and not at all to an asker that went meanwhile.
class ScreenTypesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<QQmlEngine> m_engine;

    QUrl file(const QString &name) const { return QUrl::fromLocalFile(m_files.filePath(name)); }

    void write(const QString &name, const QByteArray &qml)
    {
        QFile out(m_files.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(qml);
    }

    // An object made by the engine, as a Loader is, that counts its `done()` calls.
    std::unique_ptr<QObject> makeAsker()
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQml\nQtObject { property int calls: 0; function done() { calls += 1 } }", file(QStringLiteral("Asker.qml")));
        return std::unique_ptr<QObject>(component.create());
    }

    QJSValue doneOf(QObject &asker) { return m_engine->newQObject(&asker).property(QStringLiteral("done")); }

    ScreenTypes &types() { return ScreenTypes::of(*m_engine); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // A file, its import (a file beside it) and a file Qt refuses.
        write(QStringLiteral("Page.qml"), "import QtQuick\nItem { Part {} }\n");
        write(QStringLiteral("Part.qml"), "import QtQuick\nItem {}\n");
        write(QStringLiteral("Other.qml"), "import QtQuick\nItem { Part {} }\n");
        write(QStringLiteral("Broken.qml"), "import QtQuick\nItem { noSuchProperty: 1 }\n");
    }

    void init() { m_engine = std::make_unique<QQmlEngine>(); }
    void cleanup() { m_engine.reset(); }

    void handsTheTypeOverOnceLoadedAndAtOnceAfter()
    {
        const std::unique_ptr<QObject> asker = makeAsker();
        QVERIFY(asker);
        types().whenLoaded(asker.get(), file(QStringLiteral("Page.qml")), doneOf(*asker));
        QCOMPARE(asker->property("calls").toInt(), 0);
        QTRY_COMPARE(asker->property("calls").toInt(), 1);
        QVERIFY(types().isLoaded(file(QStringLiteral("Page.qml"))));

        // Loaded: before whenLoaded returns, as a Loader's setSource of a loaded type builds at once.
        types().whenLoaded(asker.get(), file(QStringLiteral("Page.qml")), doneOf(*asker));
        QCOMPARE(asker->property("calls").toInt(), 2);
        // An empty address has nothing to load.
        types().whenLoaded(asker.get(), QUrl(), doneOf(*asker));
        QCOMPARE(asker->property("calls").toInt(), 3);
    }

    void neverWaitsForAStalledLoaderThread()
    {
        StalledLoaderThread stall;
        stall.held = file(QStringLiteral("Part.qml"));
        m_engine->addUrlInterceptor(&stall);
        const std::unique_ptr<QObject> first = makeAsker();
        const std::unique_ptr<QObject> second = makeAsker();
        QVERIFY(first && second);
        const QUrl page = file(QStringLiteral("Page.qml"));

        types().whenLoaded(first.get(), page, doneOf(*first));
        QVERIFY(stall.reached.tryAcquire(1, 20'000));
        // The loader thread is held inside the page's load, with its lock: another Loader asks for
        // the same page. Qt would make a synchronous request wait here until the thread goes on.
        // (The event loop is left alone meanwhile: the loader's own events take that lock.)
        types().whenLoaded(second.get(), page, doneOf(*second));
        QCOMPARE(stall.holding.loadRelaxed(), 1);
        QCOMPARE(first->property("calls").toInt(), 0);
        QCOMPARE(second->property("calls").toInt(), 0);

        stall.release.release();
        QTRY_COMPARE(first->property("calls").toInt(), 1);
        QTRY_COMPARE(second->property("calls").toInt(), 1);
        m_engine->removeUrlInterceptor(&stall);
    }

    void handsOverWhatFailsToLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a file Qt refuses") << QStringLiteral("Broken.qml");
        QTest::newRow("a file that is not there") << QStringLiteral("Missing.qml");
    }

    // The Loader then meets the error itself and reports it, as it did before.
    void handsOverWhatFailsToLoad()
    {
        QFETCH(QString, name);
        const std::unique_ptr<QObject> asker = makeAsker();
        QVERIFY(asker);
        types().whenLoaded(asker.get(), file(name), doneOf(*asker));
        QTRY_COMPARE(asker->property("calls").toInt(), 1);
    }

    void anAskerThatWentGetsNothing()
    {
        const std::unique_ptr<QObject> counter = makeAsker();
        std::unique_ptr<QObject> asker = makeAsker();
        QVERIFY(counter && asker);
        const QUrl page = file(QStringLiteral("Page.qml"));
        types().whenLoaded(asker.get(), page, doneOf(*counter));
        asker.reset();
        QTRY_VERIFY(types().isLoaded(page));
        QCoreApplication::processEvents();
        QCOMPARE(counter->property("calls").toInt(), 0);
    }

    // The files the app names are loaded once the first frame has been shown, those this build
    // lacks left out, and kept.
    void loadsTheAnnouncedFilesAfterTheFirstFrame()
    {
        const QUrl other = file(QStringLiteral("Other.qml"));
        const QUrl missing = file(QStringLiteral("NotBuilt.qml"));
        ScreenTypes::announce(other);
        ScreenTypes::announce(missing);
        ScreenTypes &engineTypes = types();
        QVERIFY(!engineTypes.isLoaded(other));
        FirstFrameGate::app().open();
        QTRY_VERIFY(engineTypes.isLoaded(other));
        QVERIFY(!engineTypes.isLoaded(missing));
    }
};

QUILLMERE_TEST_MAIN(ScreenTypesTest)
#include "ScreenTypesTest.moc"
