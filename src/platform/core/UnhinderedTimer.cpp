#include "UnhinderedTimer.h"

#include <QDir>
#include <QFile>

#include <algorithm>

void UnhinderedTimer::start()
{
    m_lastWaits = threadWaits();
    m_hinderedNs = 0;
    m_wall.start();
    m_lastWallNs = 0;
}

qint64 UnhinderedTimer::elapsedMs()
{
    const qint64 wallNs = m_wall.nsecsElapsed();
    const QHash<qint64, qint64> waits = threadWaits();
    qint64 longestWait = 0;
    for (auto it = waits.cbegin(); it != waits.cend(); ++it) {
        // A thread that started since the last reading waited all its time in this interval.
        const qint64 waited = it.value() - m_lastWaits.value(it.key(), 0);
        longestWait = std::max(longestWait, waited);
    }
    // No thread waits longer than the interval lasted; a counter read a moment apart from the clock
    // may say so.
    m_hinderedNs += std::clamp<qint64>(longestWait, 0, wallNs - m_lastWallNs);
    m_lastWaits = waits;
    m_lastWallNs = wallNs;
    return (wallNs - m_hinderedNs) / 1'000'000;
}

QHash<qint64, qint64> UnhinderedTimer::threadWaits()
{
    QHash<qint64, qint64> waits;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stats(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (!stats.open(QIODevice::ReadOnly))
            continue;
        // "<ns on a processor> <ns waiting for one> <time slices>"
        const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 waited = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : 0;
        if (ok)
            waits.insert(thread.toLongLong(), waited);
    }
    return waits;
}
