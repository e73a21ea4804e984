#pragma once

#include "MotionSample.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class MotionService;

// The two kinds of motion data a phone measures.
enum class MotionKind { DeviceMotion, Accelerometer };

// One consumer's motion samples of one kind, delivered on the main thread from
// MotionService::startDeviceMotionUpdates() or startAccelerometerUpdates() until stop() or
// destruction. Only the signal of its kind is emitted.
class MotionUpdates final : public QObject
{
    Q_OBJECT

public:
    ~MotionUpdates() override;

    MotionKind kind() const { return m_kind; }
    qint64 intervalMs() const { return m_intervalMs; }
    // False once stopped, or when the service went away.
    bool isRunning() const { return !m_service.isNull(); }
    void stop();

Q_SIGNALS:
    void deviceMotionSampled(const DeviceMotionSample &sample);
    void accelerometerSampled(const AccelerometerSample &sample);

private:
    friend class MotionService;
    MotionUpdates(MotionService *service, MotionKind kind, qint64 intervalMs);

    QPointer<MotionService> m_service;
    MotionKind m_kind;
    qint64 m_intervalMs;
};

// The phone's motion sensors. A kind that is not available delivers nothing. The sensors run for a
// kind while any consumer's updates of that kind run, at the shortest interval any of them asked for.
class MotionService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~MotionService() override;

    virtual bool isDeviceMotionAvailable() const = 0;
    virtual bool isAccelerometerAvailable() const = 0;

    // `intervalMs` between samples (at least 1; 20 gives the 50 Hz a ride needs).
    [[nodiscard]] std::unique_ptr<MotionUpdates> startDeviceMotionUpdates(qint64 intervalMs);
    [[nodiscard]] std::unique_ptr<MotionUpdates> startAccelerometerUpdates(qint64 intervalMs);
    // The interval the sensors of `kind` run at for all consumers; none while nobody listens.
    std::optional<qint64> intervalDemand(MotionKind kind) const;

protected:
    // The sensors of `kind` should run at `intervalMs`, or stop when none.
    virtual void demandChanged(MotionKind kind, std::optional<qint64> intervalMs) = 0;

    // To every running consumer of the sample's kind; dropped while that kind is unavailable.
    void deliver(const DeviceMotionSample &sample);
    void deliver(const AccelerometerSample &sample);

private:
    friend class MotionUpdates;

    std::unique_ptr<MotionUpdates> start(MotionKind kind, qint64 intervalMs);
    void remove(MotionUpdates *stream);
    void demandMayHaveChanged(MotionKind kind);
    QList<QPointer<MotionUpdates>> receivers(MotionKind kind) const;

    QList<MotionUpdates *> m_streams;
    std::optional<qint64> m_demand[2];
    bool m_destroying = false;
};
