#include "RetiredThreads.h"

#include "UnhinderedTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <unistd.h>

namespace {

// How soon a thread that has finished its work is looked at again: by then only the end of its event
// dispatcher was left to it.
constexpr int lookAgainMs = 10;

bool inProcess(int systemId)
{
    return systemId != 0 && QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(systemId));
}

} // namespace

RetiredThreads::Thread::Thread(const QString &name)
{
    // Qt gives the system's thread this name: it shows in a debugger and in /proc.
    setObjectName(name);
}

void RetiredThreads::Thread::run()
{
    m_systemId = int(::gettid());
    QThread::run();
    // What was left to this thread (a player's engine with its decoder, which can take seconds to go)
    // goes now, before Qt counts the thread as finishing: finished() then comes once it is gone, and
    // what remains of the thread's end is short.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RetiredThreads::RetiredThreads()
{
    m_again.setSingleShot(true);
    m_again.setInterval(lookAgainMs);
    connect(&m_again, &QTimer::timeout, this, &RetiredThreads::sweep);
}

RetiredThreads::~RetiredThreads()
{
    deleteEnded();
}

void RetiredThreads::retire(Thread *thread, std::function<void()> gone)
{
    // Told here, from the event loop, when the thread has finished.
    connect(thread, &QThread::finished, this, &RetiredThreads::sweep, Qt::QueuedConnection);
    m_threads.append({thread, std::move(gone)});
    thread->quit();
    // One that finished before it was told of is looked at now, as are earlier ones.
    sweep();
}

void RetiredThreads::sweep()
{
    if (deleteEnded())
        m_again.start();
}

bool RetiredThreads::deleteEnded()
{
    bool finishing = false;
    QList<std::function<void()>> gone;
    m_threads.removeIf([&](const Retired &retired) {
        // A zero wait never blocks, and is true only once the thread has left Qt's hands: deleting
        // it then waits for nothing.
        if (!retired.thread->wait(QDeadlineTimer(0))) {
            finishing = finishing || retired.thread->isFinished();
            return false;
        }
        m_leaving.append(retired.thread->systemId());
        delete retired.thread;
        if (retired.gone)
            gone.append(retired.gone);
        return true;
    });
    m_leaving.removeIf([](int systemId) { return !inProcess(systemId); });
    for (const std::function<void()> &told : std::as_const(gone))
        told();
    return finishing;
}

int RetiredThreads::waitForAll(int budgetMs)
{
    UnhinderedTimer timer;
    timer.start();
    const auto withinBudget = [&] { return timer.elapsedMs() <= budgetMs && timer.wallMs() <= 10 * qint64(budgetMs); };
    for (;;) {
        deleteEnded();
        if ((m_threads.isEmpty() && m_leaving.isEmpty()) || !withinBudget())
            return int(m_threads.size());
        QThread::msleep(5);
    }
}

#include "moc_RetiredThreads.cpp"
