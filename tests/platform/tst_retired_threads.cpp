#include "core/RetiredThreads.h"
#include "TestRunner.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

bool inProcess(int systemId)
{
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(systemId));
}

// Takes its time to go, on its thread, as a media player does when its thread ends.
class SlowToGo final : public QObject
{
public:
    ~SlowToGo() override { QThread::msleep(300); }
};

// Holds its thread's end until the test lets it go, as a player's engine does whose decoder takes
// long to stop on a busy machine; says when its teardown has begun.
class HeldTeardown final : public QObject
{
public:
    HeldTeardown(QSemaphore &began, QSemaphore &release) : m_began(began), m_release(release) {}
    ~HeldTeardown() override
    {
        m_began.release();
        m_release.acquire();
    }

private:
    QSemaphore &m_began;
    QSemaphore &m_release;
};

RetiredThreads::Thread *startedThread()
{
    auto *thread = new RetiredThreads::Thread(QStringLiteral("retired test"));
    thread->start();
    while (thread->systemId() == 0)
        QThread::msleep(1);
    return thread;
}

} // namespace

class RetiredThreadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The wait ends only once the system has taken the thread away, not when Qt says it finished.
    void aThreadSlowToEndIsWaitedForUntilItHasLeft()
    {
        RetiredThreads threads;
        RetiredThreads::Thread *thread = startedThread();
        const int systemId = thread->systemId();
        auto *work = new SlowToGo;
        work->moveToThread(thread);
        work->deleteLater();
        threads.retire(thread);
        QCOMPARE(threads.waitForAll(60'000), 0);
        QCOMPARE(threads.count(), 0);
        QVERIFY(!inProcess(systemId));
    }

    // Retiring a thread whose engine takes long to go returns at once, and so do the retirements after
    // it while it still tears down (each swipe retires a player): the thread is deleted, and its
    // owner told that it is gone, only once it has ended.
    void aThreadStillTearingDownNeverHoldsTheCaller()
    {
        RetiredThreads threads;
        QSemaphore began;
        QSemaphore release;
        // Should the caller wait for the teardown after all, this lets the teardown go in the end, so
        // that the test fails instead of hanging.
        QSemaphore callerReturned;
        std::atomic<bool> rescued = false;
        std::thread rescue([&] {
            if (!callerReturned.tryAcquire(1, 300'000)) {
                rescued = true;
                release.release();
            }
        });
        auto joinRescue = qScopeGuard([&] {
            callerReturned.release();
            rescue.join();
        });

        RetiredThreads::Thread *slow = startedThread();
        auto *engine = new HeldTeardown(began, release);
        engine->moveToThread(slow);
        engine->deleteLater();
        bool gone = false;
        threads.retire(slow, [&gone] { gone = true; });
        began.acquire();
        threads.retire(startedThread());
        QCoreApplication::processEvents();
        threads.retire(startedThread());
        joinRescue.dismiss();
        callerReturned.release();
        rescue.join();
        QVERIFY2(!rescued, "the caller waited for the teardown");
        QVERIFY(!gone);
        QVERIFY(threads.count() >= 1);

        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(gone && threads.count() == 0, 120'000);
        QCOMPARE(threads.waitForAll(60'000), 0);
    }

    // A thread that never ends (a player waiting on a silent host) does not hold the wait; it is kept
    // until it ends, and the next retire or wait deletes it then.
    void aThreadThatDoesNotEndIsLeftAfterTheBudget()
    {
        RetiredThreads threads;
        RetiredThreads::Thread *stuck = startedThread();
        QSemaphore held;
        QSemaphore inside;
        auto *work = new QObject;
        work->moveToThread(stuck);
        QMetaObject::invokeMethod(
            work,
            [&] {
                inside.release();
                held.acquire();
            },
            Qt::QueuedConnection);
        work->deleteLater();
        inside.acquire();
        threads.retire(stuck);
        // Whatever ends the test, the thread is let go and waited for before the semaphore goes.
        auto letGo = qScopeGuard([&] {
            held.release();
            threads.waitForAll(60'000);
        });
        QCOMPARE(threads.waitForAll(100), 1);
        QCOMPARE(threads.count(), 1);

        letGo.dismiss();
        held.release();
        threads.retire(startedThread());
        QCOMPARE(threads.waitForAll(60'000), 0);
        QCOMPARE(threads.count(), 0);
    }
};

QUILLMERE_TEST_MAIN(RetiredThreadsTest)
#include "tst_retired_threads.moc"
