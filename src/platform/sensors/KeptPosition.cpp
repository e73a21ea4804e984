/*
 * Holds the latest position in m_unwritten until it is handed to a one-thread pool, at once at
 * rest and otherwise when the timer fires. keep() replaces the held point and writeLatest() moves
 * it out. The worker gets its own copies of path and point, so it shares no member with the main
 * thread. load() reads the file back and checks every value before a point is returned.
 */
#include "KeptPosition.h"

#include "SensorsLog.h"
#include "backend/local/JsonFile.h"
#include "core/PrivateFiles.h"

#include <QJsonObject>

#include <cmath>

namespace {

const QString keptLatitudeKey = QStringLiteral("latitude");
const QString keptLongitudeKey = QStringLiteral("longitude");
const QString keptAccuracyKey = QStringLiteral("accuracy");

// A finite number under `key`; fails `object` otherwise.
double keptNumber(StrictJsonObject &object, const QString &key)
{
    const QJsonValue value = object.take(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        object.fail(QStringLiteral("\"%1\" is no number").arg(key));
        // Only a filler: the object has failed by now, so load() discards the point.
        return 0;
    }
    return value.toDouble();
}

void writeKeptPosition(const QString &path, const LocationTrack::Point &point)
{
    const QJsonObject object{{keptLatitudeKey, point.latitude},
                             {keptLongitudeKey, point.longitude},
                             {keptAccuracyKey, point.horizontalAccuracy}};
    QString error;
    if (!writeChecksummedJsonObject(path, object, &error))
        qCWarning(lcSensors, "The device's position could not be kept: %s", qPrintable(error));
}

} // namespace

KeptPosition::KeptPosition(QString path, Clock &clock, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_clock(clock)
{
    m_writer.setMaxThreadCount(1);
    // No write of this run has begun: a twin beside the file is what a killed write left.
    removeLeftoverTwins(m_path);
}

KeptPosition::~KeptPosition()
{
    // The order matters: with the timer stopped nothing new is queued, and an older write still
    // under way must end before the last point is written here, or it could land on top of it.
    m_nextWrite.stop();
    waitForWrites();
    if (m_unwritten)
        writeKeptPosition(m_path, *m_unwritten);
}

std::optional<LocationTrack::Point> KeptPosition::load(const QString &path, QString *error)
{
    QString problem;
    const std::optional<QJsonObject> stored = readChecksummedJsonObject(path, &problem);
    // An empty object means nothing is kept, which is no error, so `error` stays untouched.
    if (stored && stored->isEmpty())
        return std::nullopt;
    std::optional<LocationTrack::Point> point;
    if (stored) {
        StrictJsonObject object(*stored, path, &problem);
        LocationTrack::Point read;
        read.latitude = keptNumber(object, keptLatitudeKey);
        read.longitude = keptNumber(object, keptLongitudeKey);
        read.horizontalAccuracy = keptNumber(object, keptAccuracyKey);
        object.expectNoOtherKeys();
        // The range is judged only when all the keys were read well, so its message does not
        // replace an earlier one.
        if (object.ok() && std::abs(read.latitude) <= 90 && std::abs(read.longitude) <= 180)
            point = read;
        else if (object.ok())
            problem = QStringLiteral("%1: the position lies outside the globe").arg(path);
    }
    if (!point && error)
        *error = problem;
    return point;
}

void KeptPosition::keep(const LocationTrack::Point &point, bool atRest)
{
    // Replaces a point still waiting: with moving fixes at 0, 3 and 9 seconds, the timer started
    // by the first writes only the last.
    m_unwritten = point;
    if (atRest) {
        m_nextWrite.stop();
        writeLatest();
        return;
    }
    // The first position of a move is written after an interval too: a ride that has just begun
    // is still where the device rested.
    if (!m_nextWrite.isHeld())
        m_nextWrite = m_clock.schedule(writeIntervalMs, [this] { writeLatest(); });
}

void KeptPosition::writeLatest()
{
    // keep() schedules only while no timer is held, so the handle is let go here, also when the
    // timer itself made this call.
    m_nextWrite.stop();
    if (!m_unwritten)
        return;
    // Emptying m_unwritten as the point is handed over keeps the destructor from writing it a
    // second time.
    m_writer.start([path = m_path, point = *std::exchange(m_unwritten, std::nullopt)] { writeKeptPosition(path, point); });
}

void KeptPosition::waitForWrites()
{
    m_writer.waitForDone();
}

#include "moc_KeptPosition.cpp"
