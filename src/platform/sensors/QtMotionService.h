#pragma once

#include "MotionService.h"
#include "core/Clock.h"

#include <QString>

class QAccelerometer;

// Motion from Qt Sensors, for the app on a real machine. Qt offers no fused device motion (gravity
// apart from the rider's acceleration), so only the accelerometer is ever available; consumers fall
// back to it. A desktop without an accelerometer has neither.
class QtMotionService final : public MotionService
{
    Q_OBJECT

public:
    // `accelerometerId` names a Qt sensor backend; empty for the first one that is real hardware
    // (Qt's placeholder backend, which reports a fixed reading, does not count).
    explicit QtMotionService(Clock &clock, const QString &accelerometerId = {}, QObject *parent = nullptr);
    ~QtMotionService() override;

    bool isDeviceMotionAvailable() const override { return false; }
    bool isAccelerometerAvailable() const override { return m_accelerometer != nullptr; }

protected:
    void demandChanged(MotionKind kind, std::optional<qint64> intervalMs) override;

private:
    void readingChanged();

    Clock &m_clock;
    QAccelerometer *m_accelerometer = nullptr; // none without a usable backend
};
