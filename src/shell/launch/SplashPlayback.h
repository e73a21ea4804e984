#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QQmlEngine>

// Runs the launch animation in time from the platform clock: `progress` climbs from 0 to 1 over
// the 3.2 s of the animation, and `finished()` follows 3.55 s after start(), so the last frame
// stands still for a moment before the app moves on. Leaving the screen early finishes at once;
// every start() is answered by exactly one finished().
class SplashPlayback : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // How far the animation has run: 0 before start(), 1 from 3.2 s after it on.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // True from start() until finished() is emitted.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr qint64 durationMs = 3200;
    static constexpr qint64 finishAfterMs = 3550;
    // About one display frame; the painted frame is a pure function of the progress, so the
    // exact rate only decides how smooth the motion looks.
    static constexpr qint64 frameIntervalMs = 16;

    using QObject::QObject;

    double progress() const { return m_progress; }
    bool running() const { return m_running; }

    // The view came on screen: time starts again from 0, and finished() follows after 3.55 s.
    Q_INVOKABLE void start();
    // The view left the screen: a run still waiting finishes now; otherwise nothing happens.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void progressChanged();
    void runningChanged();
    void finished();

private:
    void tick();
    void finish();
    void setProgress(double progress);
    void setRunning(bool running);

    TimerHandle m_frames;
    TimerHandle m_finish;
    qint64 m_startMs = 0;
    double m_progress = 0;
    bool m_running = false;
};
