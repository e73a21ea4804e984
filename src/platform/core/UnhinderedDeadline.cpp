#include "UnhinderedDeadline.h"

#include <algorithm>

UnhinderedDeadline::UnhinderedDeadline(qint64 limitMs, UnhinderedTimer timer)
    : m_timer(std::move(timer)), m_limitMs(limitMs), m_nextReadingWallMs(limitMs + 1)
{
    m_timer.start();
}

bool UnhinderedDeadline::hasPassed()
{
    const qint64 wall = m_timer.wallMs();
    if (wall < m_nextReadingWallMs)
        return false;
    m_countedMs = m_timer.elapsedMs();
    if (m_countedMs > m_limitMs || wall > 10 * m_limitMs)
        return true;
    // What is left can at the earliest be used up by the wall clock alone.
    m_nextReadingWallMs = std::min(wall + (m_limitMs - m_countedMs) + 1, 10 * m_limitMs + 1);
    return false;
}

qint64 UnhinderedDeadline::msUntilItCouldPass() const
{
    return std::max<qint64>(0, m_nextReadingWallMs - m_timer.wallMs());
}
