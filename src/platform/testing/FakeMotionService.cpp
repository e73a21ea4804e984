/*
 * Replays recorded motion samples on the clock and logs each change of demand as text. Samples
 * carry absolute uptimes: replay() keeps them as they are, while replayFromNow() shifts them to
 * the present. Both then alternate between scheduleReplay() and replayDue() until the samples run
 * out. Stopping raises a generation counter, which ends a delivery loop still on the stack.
 */
#include "FakeMotionService.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Rounds to the clock's whole milliseconds: 1.2346 s is due at 1235.
qint64 dueMs(const MotionRecording::Sample &sample)
{
    return std::llround(MotionRecording::uptimeSeconds(sample) * 1000);
}

} // namespace

FakeMotionService::FakeMotionService(Clock &clock, QObject *parent) : MotionService(parent), m_clock(clock) {}

FakeMotionService::~FakeMotionService() = default;

void FakeMotionService::demandChanged(MotionKind kind, std::optional<qint64> intervalMs)
{
    QString request = kind == MotionKind::DeviceMotion ? QStringLiteral("deviceMotion:") : QStringLiteral("accelerometer:");
    request += intervalMs ? QStringLiteral("start:%1ms").arg(*intervalMs) : QStringLiteral("stop");
    m_requests.append(request);
}

void FakeMotionService::replay(const MotionRecording &recording)
{
    // Checked before stopReplay(), so a refused recording leaves a running replay untouched. An
    // empty one is accepted and ends at once.
    if (!recording.samples.isEmpty() && dueMs(recording.samples.first()) < m_clock.uptimeMs()) {
        throw std::invalid_argument(QStringLiteral("the recording starts at %1 s, before the clock's uptime of %2 s")
                                        .arg(MotionRecording::uptimeSeconds(recording.samples.first()))
                                        .arg(double(m_clock.uptimeMs()) / 1000)
                                        .toStdString());
    }
    stopReplay();
    m_recording = recording;
    scheduleReplay();
}

void FakeMotionService::replayFromNow(const MotionRecording &recording, qint64 delayMs)
{
    stopReplay();
    // The uptime is read before the shift: a first sample a few microseconds in the past is due at
    // once, where replay() would refuse it.
    m_recording = recording.shiftedTo(double(m_clock.uptimeMs() + std::max<qint64>(delayMs, 0)) / 1000.0);
    scheduleReplay();
}

void FakeMotionService::stopReplay()
{
    ++m_replayGeneration;
    m_replayTimer.stop();
    m_recording = {};
    m_replayIndex = 0;
}

void FakeMotionService::scheduleReplay()
{
    if (m_replayIndex >= m_recording.samples.size()) {
        stopReplay();
        return;
    }
    m_replayTimer = m_clock.schedule(dueMs(m_recording.samples.at(m_replayIndex)) - m_clock.uptimeMs(),
                                     [this] { replayDue(); });
}

void FakeMotionService::replayDue()
{
    // A receiver may stop the replay, start another or destroy this service.
    QPointer<FakeMotionService> self(this);
    const quint64 generation = m_replayGeneration;
    // Samples that share a millisecond, or came due while the timer was late, go out together in
    // recorded order.
    while (m_replayIndex < m_recording.samples.size()
           && dueMs(m_recording.samples.at(m_replayIndex)) <= m_clock.uptimeMs()) {
        // A copy, because a receiver that stops the replay empties m_recording while the sample is
        // still in use.
        const MotionRecording::Sample sample = m_recording.samples.at(m_replayIndex++);
        std::visit([this](const auto &s) { deliver(s); }, sample);
        // After a stop or a new replay, the index and recording no longer belong to this loop, and
        // going on would schedule a second time.
        if (!self || generation != m_replayGeneration)
            return;
    }
    scheduleReplay();
}

#include "moc_FakeMotionService.cpp"
