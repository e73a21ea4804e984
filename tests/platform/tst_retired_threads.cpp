#include "core/RetiredThreads.h"
#include "TestRunner.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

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
