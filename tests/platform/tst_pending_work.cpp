#include "core/PendingWork.h"
#include "core/WorkerPool.h"
#include "TestRunner.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorotask.h>

#include <coroutine>
#include <memory>

namespace {

// Resumes its coroutine the way the picture cache's background work does: the job, on the worker
// pool, queues the resumption to the main thread.
struct QueuedResumption
{
    int sleepMs;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        const int ms = sleepMs;
        workerPool().start([waiter, ms] {
            QThread::msleep(ms);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

// A slow job, then a second one started from its resumption (a QtConcurrent future, as the
// composer's work awaits), which ends at once: the second's resumption is queued after the pool
// has gone idle once.
QCoro::Task<> twoJobsInARow(std::shared_ptr<int> steps)
{
    QueuedResumption first{100};
    co_await first;
    ++*steps;
    QFuture<int> second = QtConcurrent::run(&workerPool(), [] { return 1; });
    *steps += co_await second;
    QueuedResumption third{0};
    co_await third;
    ++*steps;
}

} // namespace

// What a process leaves in flight when its event loop has ended: the work on the thread pool and
// what it queued for the main thread end before the process goes, and the pool's threads leave.
class PendingWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCoroutineOnThePoolRunsToItsEnd()
    {
        auto steps = std::make_shared<int>(0);
        twoJobsInARow(steps);
        QCOMPARE(*steps, 0);
        finishPendingWork();
        QCOMPARE(*steps, 3);
    }

    // A job that waits for the main thread (a blocking queued call) is served while the pool is
    // waited for, rather than holding the process for ever.
    void aJobWaitingForTheMainThreadIsServed()
    {
        bool served = false;
        workerPool().start([&served] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&served] { served = true; }, Qt::BlockingQueuedConnection);
        });
        finishPendingWork();
        QVERIFY(served);
        QCOMPARE(workerPool().activeThreadCount(), 0);
    }

    void aQueuedDeletionIsCarriedOut()
    {
        QPointer<QObject> doomed = new QObject;
        doomed->deleteLater();
        finishPendingWork();
        QVERIFY(doomed.isNull());
    }

    void thePoolsThreadsLeaveTheProcess()
    {
        // A pooled thread takes its name before it runs a job: once a job has started, it is counted.
        QSemaphore started;
        for (int i = 0; i < 4; ++i)
            workerPool().start([&started] {
                started.release();
                QThread::msleep(20);
            });
        started.acquire(4);
        QVERIFY(pooledThreadsInProcess() > 0);
        waitUntilPooledThreadsLeft();
        QCOMPARE(pooledThreadsInProcess(), 0);
    }
};

QUILLMERE_TEST_MAIN(PendingWorkTest)
#include "tst_pending_work.moc"
