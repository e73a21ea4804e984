#include "UnhinderedTimer.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <optional>

#include <unistd.h>

UnhinderedTimer::UnhinderedTimer()
    : UnhinderedTimer(Sources{[] {
                                  return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                    .count());
                              },
                              &UnhinderedTimer::systemThreadWaits})
{
}

UnhinderedTimer::UnhinderedTimer(Sources sources) : m_sources(std::move(sources)) {}

void UnhinderedTimer::start()
{
    m_lastWaits = m_sources.threadWaits();
    m_hinderedNs = 0;
    m_startNs = m_sources.wallNs();
    m_lastWallNs = 0;
}

qint64 UnhinderedTimer::elapsedMs()
{
    const QHash<qint64, qint64> waits = m_sources.threadWaits();
    // The clock is read after the counters: a reading can itself wait long for a processor on a busy
    // machine, and that wait, which the counters hold, must fall into the interval it is taken off.
    const qint64 wallNs = m_sources.wallNs() - m_startNs;
    qint64 longestWait = 0;
    for (auto it = waits.cbegin(); it != waits.cend(); ++it) {
        // A thread that started since the last reading waited all its time in this interval.
        const qint64 waited = it.value() - m_lastWaits.value(it.key(), 0);
        longestWait = std::max(longestWait, waited);
    }
    // The system adds a wait to a thread's counter only once the thread runs again: a wait of seconds
    // shows whole in the interval the thread got a processor in, and counts whole. What counts never
    // exceeds the time since start(), of which a wait begun before it may seem to be part.
    m_hinderedNs = std::min(m_hinderedNs + longestWait, wallNs);
    m_lastWaits = waits;
    m_lastWallNs = wallNs;
    return (wallNs - m_hinderedNs) / 1'000'000;
}

qint64 UnhinderedTimer::wallMs() const
{
    return (m_sources.wallNs() - m_startNs) / 1'000'000;
}

QHash<qint64, qint64> UnhinderedTimer::systemThreadWaits()
{
    // "<ns on a processor> <ns waiting for one> <time slices>"
    const auto waited = [](const QString &path) -> std::optional<qint64> {
        QFile stats(path);
        if (!stats.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 ns = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : 0;
        return ok ? std::optional(ns) : std::nullopt;
    };
    QHash<qint64, qint64> waits;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (const std::optional<qint64> ns = waited(tasks.filePath(thread + QStringLiteral("/schedstat"))))
            waits.insert(thread.toLongLong(), *ns);
    }
    // The reading thread's own counter once more, last: a wait of its own while it read the others'
    // belongs to this reading, not to the next.
    if (const std::optional<qint64> ns = waited(QStringLiteral("/proc/thread-self/schedstat")))
        waits.insert(::gettid(), *ns);
    return waits;
}
