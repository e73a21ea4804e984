#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

// Threads that their owner has given up without waiting for them: a media player's thread can be
// inside a call for as long as a silent host keeps its connection open, or take seconds to tear its
// decoder down on a busy machine, and the main thread must not wait for it. They end on their own and
// are deleted once they have ended, never before: Qt 6 says a thread has finished while it still
// deletes what was left to it, and deleting the QThread then waits for that. Before the process
// ends, waitForAll() waits for them, within a bound that a thread which never ends cannot stretch.
// Main thread only.
class RetiredThreads final : public QObject
{
    Q_OBJECT

public:
    // A thread for retire(): it deletes what was left to it (deleteLater) before it counts as
    // finished, and notes which of the system's threads runs it, so that waitForAll() can tell when
    // the system has taken it away (QThread::wait() returns before that).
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

    RetiredThreads();
    // Deletes the threads that have ended; one still running is left to the process's end, with what
    // it holds, rather than deleted under its feet.
    ~RetiredThreads() override;

    // Asks `thread`'s event loop to end and keeps the thread until it has; never waits for it. Once
    // it has ended it is deleted, from the event loop, and then `gone` runs (on this thread). Takes
    // the thread.
    void retire(Thread *thread, std::function<void()> gone = {});

    // Waits until every retired thread has ended and left the process, for at most `budgetMs` of the
    // time this process could run (UnhinderedTimer; at most ten times that on the wall clock): a
    // thread still leaving when the process ends breaks the leak checker's look at the threads, and
    // one that is cut off mid-work loses what it was doing. The threads that ended are deleted; those
    // still running stay here, with everything they hold. Returns how many are still running.
    int waitForAll(int budgetMs);

    // The threads retired that have not been deleted yet.
    int count() const { return int(m_threads.size()); }

private:
    struct Retired
    {
        Thread *thread;
        std::function<void()> gone;
    };

    // Deletes the threads that have truly ended, noting them as leaving; looks again shortly while
    // one has finished its work but not yet left Qt's hands.
    void sweep();
    // Deletes the threads that have truly ended; whether one is still on its way out of Qt's hands.
    bool deleteEnded();

    QList<Retired> m_threads;
    // The system's ids of threads that have ended, until the system has taken them away.
    QList<int> m_leaving;
    QTimer m_again;
};
