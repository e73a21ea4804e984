#include "PendingWork.h"

#include "WorkerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QThread>
#include <QThreadPool>

namespace {

// Counts the events delivered on the main thread while it exists.
class DeliveredEvents final : public QObject
{
public:
    DeliveredEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveredEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    int take() { return std::exchange(m_count, 0); }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int pooledThreadsInProcess()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

void finishPendingWork()
{
    if (!QCoreApplication::instance())
        return;
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    QThreadPool &pool = workerPool();
    DeliveredEvents delivered;
    // The work is done when the pool is idle and delivering what was queued delivered nothing: a job
    // that started and ended within a round has queued its resumption, which the next round delivers.
    // The rounds are bounded so that something that posts itself forever cannot hold the process.
    constexpr int mostRounds = 1000;
    for (int round = 0; round < mostRounds; ++round) {
        // A job may wait for the main thread (a blocking queued call): serve it while waiting.
        while (!pool.waitForDone(5))
            deliverPosted();
        deliverPosted();
        if (delivered.take() == 0 && pool.activeThreadCount() == 0)
            return;
    }
}

void waitUntilPooledThreadsLeft()
{
    workerPool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QElapsedTimer sinceLastLeft;
    sinceLastLeft.start();
    int remaining = pooledThreadsInProcess();
    while (remaining > 0 && sinceLastLeft.elapsed() < 500) {
        QThread::msleep(5);
        const int now = pooledThreadsInProcess();
        if (now < remaining)
            sinceLastLeft.restart();
        remaining = now;
    }
}
