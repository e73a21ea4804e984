#include "RetiredThreads.h"

#include "UnhinderedTimer.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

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
}

RetiredThreads::~RetiredThreads()
{
    for (Thread *thread : std::as_const(m_threads)) {
        if (thread->isFinished())
            delete thread;
    }
}

void RetiredThreads::retire(Thread *thread)
{
    deleteEnded();
    m_leaving.removeIf([](int systemId) { return !inProcess(systemId); });
    thread->quit();
    m_threads.append(thread);
}

void RetiredThreads::deleteEnded()
{
    m_threads.removeIf([this](Thread *thread) {
        if (!thread->isFinished())
            return false;
        m_leaving.append(thread->systemId());
        delete thread;
        return true;
    });
}

int RetiredThreads::waitForAll(int budgetMs)
{
    UnhinderedTimer timer;
    timer.start();
    const auto withinBudget = [&] { return timer.elapsedMs() <= budgetMs && timer.wallMs() <= 10 * qint64(budgetMs); };
    for (;;) {
        deleteEnded();
        m_leaving.removeIf([](int systemId) { return !inProcess(systemId); });
        if ((m_threads.isEmpty() && m_leaving.isEmpty()) || !withinBudget())
            return int(m_threads.size());
        QThread::msleep(5);
    }
}
