/*
 * Turns uptime into animation progress: a repeating timer samples the clock, a one-shot timer ends
 * the run, and the setters signal only real changes.
 */
#include "SplashPlayback.h"

#include "Platform.h"

#include <algorithm>

void SplashPlayback::start()
{
    Clock &clock = Platform::current().clock();
    m_startMs = clock.uptimeMs();
    setProgress(0);
    setRunning(true);
    m_frames = clock.repeat(frameIntervalMs, [this] { tick(); });
    m_finish = clock.schedule(finishAfterMs, [this] { finish(); });
}

void SplashPlayback::cancel()
{
    if (m_running)
        finish();
}

void SplashPlayback::tick()
{
    // Progress comes from elapsed time, not from a tick count, so late ticks never slow the
    // motion: 1600 ms in gives 0.5.
    const qint64 elapsed = Platform::current().clock().uptimeMs() - m_startMs;
    setProgress(std::clamp(double(elapsed) / durationMs, 0.0, 1.0));
    // The last frame stands still until the finish; no need to keep waking for it.
    if (m_progress >= 1)
        m_frames.stop();
}

void SplashPlayback::finish()
{
    // Both timers stop before any signal goes out, so a slot that calls start() again keeps its
    // new timers.
    m_frames.stop();
    m_finish.stop();
    setRunning(false);
    Q_EMIT finished();
}

void SplashPlayback::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void SplashPlayback::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

#include "moc_SplashPlayback.cpp"
