#include "QtMotionService.h"

#include "SensorsLog.h"

#include <QAccelerometer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double standardGravity = 9.80665; // m/s² in one g

QString hardwareAccelerometer()
{
    const QList<QByteArray> identifiers = QSensor::sensorsForType(QAccelerometer::sensorType);
    for (const QByteArray &identifier : identifiers) {
        if (!identifier.startsWith("dummy."))
            return QString::fromLatin1(identifier);
    }
    return {};
}

} // namespace

QtMotionService::QtMotionService(Clock &clock, const QString &accelerometerId, QObject *parent)
    : MotionService(parent), m_clock(clock)
{
    const QString identifier = accelerometerId.isEmpty() ? hardwareAccelerometer() : accelerometerId;
    if (identifier.isEmpty()) {
        qCInfo(lcSensors) << "no accelerometer on this machine";
        return;
    }
    m_accelerometer = new QAccelerometer(this);
    m_accelerometer->setIdentifier(identifier.toLatin1());
    m_accelerometer->setAccelerationMode(QAccelerometer::Combined);
    if (!m_accelerometer->connectToBackend()) {
        qCInfo(lcSensors) << "accelerometer" << identifier << "cannot be opened";
        delete m_accelerometer;
        m_accelerometer = nullptr;
        return;
    }
    connect(m_accelerometer, &QSensor::readingChanged, this, &QtMotionService::readingChanged);
}

QtMotionService::~QtMotionService() = default;

void QtMotionService::demandChanged(MotionKind kind, std::optional<qint64> intervalMs)
{
    if (kind != MotionKind::Accelerometer || !m_accelerometer)
        return;
    if (!intervalMs) {
        m_accelerometer->stop();
        return;
    }
    // The new rate takes effect on the next start.
    m_accelerometer->stop();
    m_accelerometer->setDataRate(static_cast<int>(std::max<qint64>(1, std::llround(1000.0 / double(*intervalMs)))));
    m_accelerometer->start();
}

void QtMotionService::readingChanged()
{
    const QAccelerometerReading *reading = m_accelerometer->reading();
    if (!reading)
        return;
    // Qt reports the force that holds the device up (+z face up, in m/s²); the phone's convention
    // is the pull of gravity in g. Readings reach us as they are measured, so arrival time serves
    // as their time and never lies ahead of the clock that the consumers compare it with.
    AccelerometerSample sample;
    sample.uptimeSeconds = double(m_clock.uptimeMs()) / 1000.0;
    sample.acceleration = {-reading->x() / standardGravity, -reading->y() / standardGravity,
                           -reading->z() / standardGravity};
    deliver(sample);
}

#include "moc_QtMotionService.cpp"
