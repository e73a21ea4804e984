#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// Turns the presses of one view into taps, double taps, holds and drags (ShortGestures), timed on
// the platform clock. A view with double taps reports a lone tap only once the double-tap window
// has passed without a second one, so a double tap never also counts as a tap. Main thread.
class PressGesture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Taps wait for a possible second tap; false reports every tap at once.
    Q_PROPERTY(bool doubleTapEnabled READ doubleTapEnabled WRITE setDoubleTapEnabled NOTIFY doubleTapEnabledChanged)
    // A hold is under way (the finger is still down).
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

public:
    explicit PressGesture(QObject *parent = nullptr);

    bool doubleTapEnabled() const { return m_doubleTapEnabled; }
    void setDoubleTapEnabled(bool enabled);
    bool holding() const { return m_holding; }

    Q_INVOKABLE void press(QPointF at);
    Q_INVOKABLE void move(QPointF at);
    Q_INVOKABLE void release(QPointF at);
    // Another handler took the finger (the pager began to scroll).
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void doubleTapEnabledChanged();
    void holdingChanged();
    void tapped();
    void doubleTapped();
    void holdBegan();
    void holdEnded();

private:
    void decide(bool released);
    void endHold();

    bool m_doubleTapEnabled = true;
    bool m_down = false;
    bool m_holding = false;
    bool m_dragging = false;
    QPointF m_start;
    qreal m_moved = 0;
    qint64 m_pressedAt = 0;
    // When the lone tap waiting for a second one came; -1 when none waits.
    qint64 m_pendingTapAt = -1;
    TimerHandle m_holdTimer;
    TimerHandle m_tapTimer;
};
