#pragma once

#include <QElapsedTimer>
#include <QHash>

// Measures the time in which this process could run: what a busy machine keeps its threads waiting
// for a processor does not count. A step that takes a second on an idle machine takes many on one
// running three times as many threads as it has cores (a password's key stretching on its thread, a
// media player ending on its own), and a wait measured in wall time gave up there although nothing
// was wrong. Of each interval between two readings, the part in which the thread held back longest
// was waiting is taken off. Where the system does not say how long a thread waited (no
// /proc/self/task/*/schedstat), it measures wall time.
class UnhinderedTimer
{
public:
    void start();
    // The time since start() less the time the process's most held-back thread waited for a
    // processor; read it often (each reading closes an interval).
    qint64 elapsedMs();
    // The time since start() on the wall clock.
    qint64 wallMs() const { return m_wall.elapsed(); }

private:
    // Nanoseconds each thread has waited for a processor since it started, by thread id.
    static QHash<qint64, qint64> threadWaits();

    QElapsedTimer m_wall;
    qint64 m_lastWallNs = 0;
    qint64 m_hinderedNs = 0;
    QHash<qint64, qint64> m_lastWaits;
};
