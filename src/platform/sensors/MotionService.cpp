/*
 * Keeps track of the running motion streams, works out the shortest interval wanted for a kind and
 * hands samples to the streams of that kind. The caller owns a stream while the service holds a
 * plain pointer to it, so a stream must leave the list before it dies; its destructor sees to that
 * through stop(). Starting and removing a stream both recompute the demand, and the subclass hears
 * of it only when it changes.
 */
#include "MotionService.h"

#include <QThread>

#include <algorithm>

MotionUpdates::MotionUpdates(MotionService *service, MotionKind kind, qint64 intervalMs)
    : m_service(service), m_kind(kind), m_intervalMs(intervalMs)
{
}

MotionUpdates::~MotionUpdates()
{
    stop();
}

void MotionUpdates::stop()
{
    if (MotionService *service = m_service.data()) {
        // Cleared before remove(), so the stream already counts as stopped when demandChanged()
        // runs, and a second stop() does nothing.
        m_service.clear();
        service->remove(this);
    }
}

MotionService::~MotionService()
{
    // The subclass part is already gone here, so the pure virtual demandChanged() must not be
    // called any more; remove() heeds this flag.
    m_destroying = true;
    for (MotionUpdates *stream : std::as_const(m_streams))
        stream->m_service.clear();
}

std::unique_ptr<MotionUpdates> MotionService::startDeviceMotionUpdates(qint64 intervalMs)
{
    return start(MotionKind::DeviceMotion, intervalMs);
}

std::unique_ptr<MotionUpdates> MotionService::startAccelerometerUpdates(qint64 intervalMs)
{
    return start(MotionKind::Accelerometer, intervalMs);
}

std::optional<qint64> MotionService::intervalDemand(MotionKind kind) const
{
    return m_demand[static_cast<int>(kind)];
}

std::unique_ptr<MotionUpdates> MotionService::start(MotionKind kind, qint64 intervalMs)
{
    Q_ASSERT(thread() == QThread::currentThread());
    std::unique_ptr<MotionUpdates> stream(new MotionUpdates(this, kind, std::max<qint64>(intervalMs, 1)));
    m_streams.append(stream.get());
    demandMayHaveChanged(kind);
    return stream;
}

void MotionService::remove(MotionUpdates *stream)
{
    m_streams.removeOne(stream);
    if (!m_destroying)
        demandMayHaveChanged(stream->kind());
}

// With streams at 50 and 20 ms the demand is 20; when the faster one stops it returns to 50, and
// without streams it is empty.
void MotionService::demandMayHaveChanged(MotionKind kind)
{
    std::optional<qint64> demand;
    for (const MotionUpdates *stream : std::as_const(m_streams)) {
        if (stream->kind() == kind)
            demand = std::min(demand.value_or(stream->intervalMs()), stream->intervalMs());
    }
    std::optional<qint64> &current = m_demand[static_cast<int>(kind)];
    if (demand == current)
        return;
    current = demand;
    demandChanged(kind, demand);
}

// Returns a copy of guarded pointers, so deliver() can keep looping while a receiver stops or
// deletes streams. A stream started during delivery is not in the copy and gets its first sample
// with the next one.
QList<QPointer<MotionUpdates>> MotionService::receivers(MotionKind kind) const
{
    QList<QPointer<MotionUpdates>> result;
    for (MotionUpdates *stream : m_streams) {
        if (stream->kind() == kind)
            result.append(stream);
    }
    return result;
}

// A receiver may stop or start streams, or destroy the service, while samples are delivered.
void MotionService::deliver(const DeviceMotionSample &sample)
{
    if (!isDeviceMotionAvailable())
        return;
    QPointer<MotionService> self(this);
    for (const QPointer<MotionUpdates> &stream : receivers(MotionKind::DeviceMotion)) {
        if (!self)
            return;
        if (stream && stream->isRunning())
            Q_EMIT stream->deviceMotionSampled(sample);
    }
}

void MotionService::deliver(const AccelerometerSample &sample)
{
    if (!isAccelerometerAvailable())
        return;
    QPointer<MotionService> self(this);
    for (const QPointer<MotionUpdates> &stream : receivers(MotionKind::Accelerometer)) {
        if (!self)
            return;
        if (stream && stream->isRunning())
            Q_EMIT stream->accelerometerSampled(sample);
    }
}

#include "moc_MotionService.cpp"
