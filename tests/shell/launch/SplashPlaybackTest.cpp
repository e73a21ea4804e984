/*
 * Drives the launch animation on the test clock, first as the bare playback object and then inside
 * its QML view. The motion takes 3200 ms, the last frame then stands for 350 ms, and the finish is
 * reported at 3550 ms or as soon as the playback is cancelled, hidden or destroyed. Each start
 * leads to one finish, so the tests count signals on both sides of the deadline and check that no
 * timer stays pending.
 */
#include "launch/SplashPlayback.h"
#include "TestRunner.h"

#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The launch animation's timing on the test clock: when it finishes, and that it finishes once.
class SplashPlaybackTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;

    // Builds the view from the QML resources and hands it to the caller, or returns null after
    // printing the component's errors. The engine has to outlive the view; the tests declare it
    // first, so it is destroyed last.
    std::unique_ptr<QQuickItem> createView(QQmlEngine &engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/launch/qml/SplashView.qml")));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        if (!view)
            qWarning() << component.errorString();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
    }

    void cleanup()
    {
        Platform::uninstall();
    }

    void finishesOnceAfterItsTime()
    {
        SplashPlayback playback;
        QSignalSpy finished(&playback, &SplashPlayback::finished);
        playback.start();
        QVERIFY(playback.running());

        // One millisecond short of the end, 3549 of 3550, still reports nothing; the next one
        // does.
        m_platform.clock->advance(3549);
        QCOMPARE(finished.count(), 0);
        m_platform.clock->advance(1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!playback.running());

        // Neither more time nor leaving the screen afterwards finishes it again.
        m_platform.clock->advance(10000);
        playback.cancel();
        QCOMPARE(finished.count(), 1);
        // Nothing keeps ticking after the end.
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void leavingEarlyFinishesAtOnce()
    {
        SplashPlayback playback;
        QSignalSpy finished(&playback, &SplashPlayback::finished);
        playback.start();
        m_platform.clock->advance(1000);

        playback.cancel();
        QCOMPARE(finished.count(), 1);
        // The first cancel has already reported the finish, so a second one and the time that
        // passes afterwards add nothing.
        playback.cancel();
        m_platform.clock->advance(10000);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    // A cancel reports a finish only for a playback that is running.
    void cancelWithoutStartDoesNothing()
    {
        SplashPlayback playback;
        QSignalSpy finished(&playback, &SplashPlayback::finished);
        playback.cancel();
        QCOMPARE(finished.count(), 0);
    }

    // Coming on screen again restarts the time: one more finish, 3.55 s after the new start.
    void comingBackFinishesAgain()
    {
        SplashPlayback playback;
        QSignalSpy finished(&playback, &SplashPlayback::finished);
        playback.start();
        m_platform.clock->advance(500);
        playback.cancel();
        QCOMPARE(finished.count(), 1);

        playback.start();
        // The new start begins at zero again, not where the cancelled run stopped.
        QCOMPARE(playback.progress(), 0.0);
        // A timer left over from the first start would fire 3050 ms into this stretch and raise
        // the count too early.
        m_platform.clock->advance(3549);
        QCOMPARE(finished.count(), 1);
        m_platform.clock->advance(1);
        QCOMPARE(finished.count(), 2);
    }

    // Progress is the elapsed time over the 3200 ms of the motion: 800 / 3200 = 0.25. From 3200 ms
    // on it stays at 1 until the finish at 3550 ms.
    void progressFollowsTheClock_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("progress");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("a quarter") << qint64(800) << 0.25;
        QTest::newRow("half") << qint64(1600) << 0.5;
        QTest::newRow("end of the motion") << qint64(3200) << 1.0;
        QTest::newRow("standing still before the finish") << qint64(3500) << 1.0;
    }

    void progressFollowsTheClock()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(double, progress);
        SplashPlayback playback;
        playback.start();
        m_platform.clock->advance(elapsedMs);
        // Frames come at the display rate, so the progress may lag by up to one frame.
        const double frame = double(SplashPlayback::frameIntervalMs) / SplashPlayback::durationMs;
        // The bounds are one-sided: progress may lag behind the clock by a frame but must not run
        // ahead of it.
        QVERIFY2(playback.progress() <= progress && playback.progress() >= progress - frame,
                 qPrintable(QString::number(playback.progress())));
    }

    // The view plays as soon as it exists and calls back once after 3.55 s.
    void viewFinishesAfterItsTime()
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> view = createView(engine);
        QVERIFY(view);
        // The signal is named by text because it is looked up on the view's type at run time;
        // there is no C++ class here to take its address from.
        QSignalSpy finished(view.get(), SIGNAL(finished()));
        // The view started playing when it was created, and the test clock has not moved since, so
        // the full 3550 ms still lie ahead.
        m_platform.clock->advance(3549);
        QCOMPARE(finished.count(), 0);
        m_platform.clock->advance(1);
        QCOMPARE(finished.count(), 1);
        m_platform.clock->advance(5000);
        QCOMPARE(finished.count(), 1);
    }

    // Leaving the screen (hidden) calls back at once; showing it again plays it anew.
    void viewHiddenEarlyFinishesAtOnce()
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> view = createView(engine);
        QVERIFY(view);
        QSignalSpy finished(view.get(), SIGNAL(finished()));
        m_platform.clock->advance(1000);
        view->setVisible(false);
        QCOMPARE(finished.count(), 1);
        m_platform.clock->advance(5000);
        QCOMPARE(finished.count(), 1);

        // Showing the view starts a fresh run of the full 3550 ms; the 1000 ms played before it
        // was hidden do not count.
        view->setVisible(true);
        m_platform.clock->advance(3550);
        QCOMPARE(finished.count(), 2);
    }

    // The canvas draws the running animation, or the instant it is told to show.
    void viewDrawsTheRunningOrTheFrozenInstant()
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> view = createView(engine);
        QVERIFY(view);
        QQuickItem *canvas = nullptr;
        // The canvas is found by its class name among the direct children of the view, so wrapping
        // it in another item would break this test.
        for (QQuickItem *child : view->childItems()) {
            if (child->inherits("SplashCanvas"))
                canvas = child;
        }
        QVERIFY(canvas);
        QVERIFY(!canvas->property("tagline").toString().isEmpty());
        m_platform.clock->advance(1600);
        // 1600 of 3200 ms is 0.5. The tolerance of 0.01 equals 32 ms on the clock, which leaves
        // room for the frame interval.
        QVERIFY(qAbs(canvas->property("progress").toDouble() - 0.5) <= 0.01);
        // The frozen instant wins over the running animation and is taken exactly, without
        // rounding to a frame.
        view->setProperty("frozenProgress", 0.175);
        QCOMPARE(canvas->property("progress").toDouble(), 0.175);
    }

    void viewDestroyedEarlyFinishesAtOnce()
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> view = createView(engine);
        QVERIFY(view);
        QSignalSpy finished(view.get(), SIGNAL(finished()));
        m_platform.clock->advance(1000);
        // The finish has to be sent while the view is being torn down and its connections still
        // hold, or the spy would miss it. No timer may stay behind for the destroyed view.
        view.reset();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }
};

QUILLMERE_TEST_MAIN(SplashPlaybackTest)
#include "SplashPlaybackTest.moc"
