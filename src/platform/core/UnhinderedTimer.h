#pragma once

#include <QHash>

#include <functional>

// Measures the time in which this process could run: what a busy machine keeps its threads waiting
// for a processor does not count. A step that takes a second on an idle machine takes many on one
// running three times as many threads as it has cores (a password's key stretching on its thread, a
// media player ending on its own), and a wait measured in wall time gave up there although nothing
// was wrong. Of each interval between two readings, the longest wait any one thread's counter grew
// by is taken off (a thread's wait shows once it runs again, whole). Where the system does not say
// how long a thread waited (no /proc/self/task/*/schedstat), it measures wall time.
class UnhinderedTimer
{
public:
    // Where the readings come from: a monotonic clock, and the nanoseconds each thread has waited for
    // a processor since it started, by thread id. The system's unless a test gives its own.
    struct Sources
    {
        std::function<qint64()> wallNs;
        std::function<QHash<qint64, qint64>()> threadWaits;
    };

    UnhinderedTimer();
    explicit UnhinderedTimer(Sources sources);

    void start();
    // The time since start() less the time the process's most held-back thread waited for a
    // processor; read it often (each reading closes an interval).
    qint64 elapsedMs();
    // The time since start() on the wall clock.
    qint64 wallMs() const;

private:
    static QHash<qint64, qint64> systemThreadWaits();

    Sources m_sources;
    qint64 m_startNs = 0;
    qint64 m_lastWallNs = 0;
    qint64 m_hinderedNs = 0;
    QHash<qint64, qint64> m_lastWaits;
};
