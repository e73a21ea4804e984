/*
 * Feeds every press through ShortGestures::classify from three places: finger movement, release,
 * and a timer for a finger that stays still. Once decide() has settled on a drag or a hold, later
 * calls change nothing for that press. A tap can outlive its press, waiting in m_pendingTapAt
 * until a second tap or m_tapTimer claims it.
 */
#include "PressGesture.h"

#include "ShortGestures.h"

#include "Platform.h"

#include <QLineF>

#include <algorithm>

using ShortGestures::Press;

PressGesture::PressGesture(QObject *parent) : QObject(parent) {}

void PressGesture::setDoubleTapEnabled(bool enabled)
{
    if (m_doubleTapEnabled == enabled)
        return;
    m_doubleTapEnabled = enabled;
    Q_EMIT doubleTapEnabledChanged();
}

void PressGesture::press(QPointF at)
{
    m_down = true;
    m_dragging = false;
    m_start = at;
    m_moved = 0;
    m_pressedAt = Platform::current().clock().uptimeMs();
    m_holdTimer = Platform::current().clock().schedule(ShortGestures::holdMs, [this] { decide(false); });
}

void PressGesture::move(QPointF at)
{
    if (!m_down)
        return;
    // The furthest distance counts, so a finger that strays and comes back is still a drag.
    m_moved = std::max(m_moved, QLineF(m_start, at).length());
    decide(false);
}

void PressGesture::release(QPointF at)
{
    if (!m_down)
        return;
    m_moved = std::max(m_moved, QLineF(m_start, at).length());
    // Must run while m_down is still true, or decide() would return early and lose the tap.
    decide(true);
    m_down = false;
    m_holdTimer.stop();
    endHold();
}

void PressGesture::cancel()
{
    m_down = false;
    m_holdTimer.stop();
    endHold();
}

void PressGesture::decide(bool released)
{
    if (!m_down || m_holding || m_dragging)
        return;
    const qint64 now = Platform::current().clock().uptimeMs();
    switch (ShortGestures::classify(now - m_pressedAt, m_moved, released)) {
    case Press::Undecided:
        return;
    case Press::Drag:
        m_dragging = true;
        m_holdTimer.stop();
        return;
    case Press::Hold:
        m_holding = true;
        Q_EMIT holdingChanged();
        Q_EMIT holdBegan();
        return;
    case Press::Tap:
        break;
    }
    if (!m_doubleTapEnabled) {
        Q_EMIT tapped();
        return;
    }
    // Taps at 1000 and 1200 ms are 200 ms apart and pair up; clearing the pending time makes a
    // third tap start afresh.
    if (m_pendingTapAt >= 0 && ShortGestures::isDoubleTap(now - m_pendingTapAt)) {
        m_pendingTapAt = -1;
        m_tapTimer.stop();
        Q_EMIT doubleTapped();
        return;
    }
    m_pendingTapAt = now;
    m_tapTimer = Platform::current().clock().schedule(ShortGestures::doubleTapMs, [this] {
        m_pendingTapAt = -1;
        Q_EMIT tapped();
    });
}

void PressGesture::endHold()
{
    if (!m_holding)
        return;
    m_holding = false;
    Q_EMIT holdingChanged();
    Q_EMIT holdEnded();
}

#include "moc_PressGesture.cpp"
