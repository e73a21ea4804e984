#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>

// Threads that their owner has given up without waiting for them: a media player's thread can be
// inside a call for as long as a silent host keeps its connection open, and the main thread must not
// wait for it. They end on their own; before the process ends, waitForAll() waits for them, within a
// bound that a thread which never ends cannot stretch.
class RetiredThreads
{
public:
    // A thread for retire(): it notes which of the system's threads runs it, so that waitForAll() can
    // tell when the system has taken it away (QThread::wait() returns before that).
    class Thread final : public QThread
    {
    public:
        explicit Thread(const QString &name);
        // The system's id of the thread while it runs, 0 before it started.
        int systemId() const { return m_systemId; }

    protected:
        void run() override;

    private:
        std::atomic<int> m_systemId = 0;
    };

    RetiredThreads() = default;
    RetiredThreads(const RetiredThreads &) = delete;
    RetiredThreads &operator=(const RetiredThreads &) = delete;
    // Deletes the threads that have ended; one still running is left to the process's end, with what
    // it holds, rather than deleted under its feet.
    ~RetiredThreads();

    // Asks `thread`'s event loop to end and keeps the thread until it has; deletes the threads retired
    // before that have ended. Takes the thread.
    void retire(Thread *thread);

    // Waits until every retired thread has ended and left the process, for at most `budgetMs` of the
    // time this process could run (UnhinderedTimer; at most ten times that on the wall clock): a
    // thread still leaving when the process ends breaks the leak checker's look at the threads, and
    // one that is cut off mid-work loses what it was doing. The threads that ended are deleted; those
    // still running stay here, with everything they hold. Returns how many are still running.
    int waitForAll(int budgetMs);

    int count() const { return int(m_threads.size()); }

private:
    // Deletes the threads that have ended, noting them as leaving.
    void deleteEnded();

    QList<Thread *> m_threads;
    // The system's ids of threads that have ended, until the system has taken them away.
    QList<int> m_leaving;
};
