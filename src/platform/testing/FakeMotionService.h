#pragma once

#include "core/Clock.h"
#include "sensors/MotionRecording.h"
#include "sensors/MotionService.h"

#include <QStringList>

// The phone's motion sensors as a test sets them: both kinds available unless switched off,
// samples pushed by the test or replayed from a recording on the clock, and every start and stop
// recorded in order.
class FakeMotionService final : public MotionService
{
    Q_OBJECT

public:
    explicit FakeMotionService(Clock &clock, QObject *parent = nullptr);
    ~FakeMotionService() override;

    bool isDeviceMotionAvailable() const override { return m_deviceMotionAvailable; }
    bool isAccelerometerAvailable() const override { return m_accelerometerAvailable; }
    void setDeviceMotionAvailable(bool available) { m_deviceMotionAvailable = available; }
    void setAccelerometerAvailable(bool available) { m_accelerometerAvailable = available; }

    // To every running consumer of the sample's kind, unless that kind is unavailable.
    void push(const DeviceMotionSample &sample) { deliver(sample); }
    void push(const AccelerometerSample &sample) { deliver(sample); }

    // Replays `recording` at the samples' own times: a sample of uptime t is delivered, unchanged,
    // when the clock's uptime reaches t (rounded to the millisecond). Replaces a running replay.
    // Throws std::invalid_argument, replaying nothing, when the first sample lies before the
    // clock's uptime (MotionRecording::shiftedTo() moves a recording made elsewhere).
    void replay(const MotionRecording &recording);
    // Replays `recording` as if its first sample were taken `delayMs` from now: every sample keeps
    // its distance to the first. Never refused for being late, however long copying it took.
    void replayFromNow(const MotionRecording &recording, qint64 delayMs = 0);
    // Throws RecordingFormatError, before anything is replayed, when the file cannot be read.
    void replayFile(const QString &path) { replay(MotionRecording::load(path)); }
    void stopReplay();
    bool isReplaying() const { return m_replayTimer.isHeld(); }

    // Whenever the interval a kind runs at changes: "deviceMotion:start:20ms",
    // "accelerometer:start:20ms", "deviceMotion:stop", "accelerometer:stop".
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void demandChanged(MotionKind kind, std::optional<qint64> intervalMs) override;

private:
    void scheduleReplay();
    void replayDue();

    Clock &m_clock;
    bool m_deviceMotionAvailable = true;
    bool m_accelerometerAvailable = true;
    QStringList m_requests;

    MotionRecording m_recording;
    qsizetype m_replayIndex = 0;
    quint64 m_replayGeneration = 0;
    TimerHandle m_replayTimer;
};
