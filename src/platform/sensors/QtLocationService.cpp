/*
 * Feeds positions and errors from Qt's positioning sources into the location service. It uses two
 * sources: one for continuous updates, which starts and stops with the demand, and one for single
 * requests, opened when first needed and then kept. A single request therefore leaves the methods
 * and the state of the running updates alone. Both share fixFrom() and errorFor() for conversion,
 * but continuous results go to deliverFix() and deliverError(), while single ones go to
 * answerRequests().
 */
#include "QtLocationService.h"

#include "SensorsLog.h"

#include <QGeoPositionInfo>

#include <cmath>

namespace {

// Only HundredMeters does without satellites; any other accuracy asks for all methods.
QGeoPositionInfoSource::PositioningMethods methodsFor(LocationAccuracy accuracy)
{
    // A source that lacks the preferred methods falls back to those it has.
    return accuracy == LocationAccuracy::HundredMeters ? QGeoPositionInfoSource::NonSatellitePositioningMethods
                                                       : QGeoPositionInfoSource::AllPositioningMethods;
}

// An attribute that is absent, NaN or infinite comes back as `missing`. fixFrom() passes -1 for
// it, which cannot be mistaken for a measured accuracy or speed.
double attributeOr(const QGeoPositionInfo &info, QGeoPositionInfo::Attribute attribute, double missing)
{
    if (!info.hasAttribute(attribute))
        return missing;
    const double value = info.attribute(attribute);
    return std::isfinite(value) ? value : missing;
}

LocationError errorFor(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return {LocationError::Code::Denied, QStringLiteral("The system refused access to the position.")};
    case QGeoPositionInfoSource::ClosedError:
        return {LocationError::Code::Unavailable, QStringLiteral("The positioning source has closed.")};
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return {LocationError::Code::Unknown, QStringLiteral("No position could be determined in time.")};
    // These are named instead of left to a default, so a compiler can warn when an error code has
    // no case. They share the general answer below the switch.
    case QGeoPositionInfoSource::UnknownSourceError:
    case QGeoPositionInfoSource::NoError:
        break;
    }
    return {LocationError::Code::Unknown, QStringLiteral("The position could not be determined.")};
}

} // namespace

QtLocationService::QtLocationService(Clock &clock, const QString &sourceName, QObject *parent)
    : LocationService(parent), m_clock(clock), m_sourceName(sourceName)
{
    // Opened before anyone asks for updates, because whether a usable source exists decides what
    // the service reports about itself.
    m_updates = createSource();
    // A plugin can exist while the service behind it does not (no system bus, no daemon): it then
    // offers no positioning method at all.
    if (m_updates && m_updates->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        qCInfo(lcSensors) << "positioning source" << m_updates->sourceName() << "offers no method";
        delete m_updates;
        m_updates = nullptr;
    }
    if (!m_updates) {
        qCInfo(lcSensors) << "no usable positioning source; location services count as off";
        setHasSource(false);
        setServicesEnabled(false);
        setAuthorization(Authorization::Denied);
        return;
    }
    connectSource(m_updates, false);
}

QtLocationService::~QtLocationService()
{
    close();
}

// The service becomes the parent of the source, which frees it at the latest with the service. The
// result is null when Qt finds no such source, so both callers check it.
QGeoPositionInfoSource *QtLocationService::createSource()
{
    return m_sourceName.isEmpty() ? QGeoPositionInfoSource::createDefaultSource(this)
                                  : QGeoPositionInfoSource::createSource(m_sourceName, this);
}

void QtLocationService::connectSource(QGeoPositionInfoSource *source, bool oneShot)
{
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this, oneShot](QGeoPositionInfoSource::Error error) { sourceFailed(error, oneShot); });
    if (oneShot) {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            // The deadline stops before the answer goes out, so it cannot fire for requests that
            // already have their position.
            m_requestDeadline.stop();
            answerRequests(fixFrom(info));
        });
    } else {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { deliverFix(fixFrom(info)); });
    }
}

void QtLocationService::authorizationRequested(Authorization wanted)
{
    if (!promptsFor(wanted))
        return;
    // The answer of a phone's prompt comes later; a caller that reacts to it must not run inside
    // its own request.
    m_promptAnswer = m_clock.schedule(0, [this, wanted] { answerPrompt(wanted); });
}

void QtLocationService::updateDemandChanged(const std::optional<LocationUpdateOptions> &demand)
{
    // A desktop app keeps running in the background, so the background flag needs nothing here.
    if (!m_updates)
        return;
    if (!demand) {
        m_updates->stopUpdates();
        return;
    }
    // Set on each change of demand, also while updates run, so that a changed accuracy reaches the
    // source.
    m_updates->setPreferredPositioningMethods(methodsFor(demand->accuracy));
    m_updates->startUpdates();
}

void QtLocationService::locationRequested(LocationAccuracy accuracy)
{
    // The count includes the request being made, so 1 means that nothing is outstanding. A request
    // that joins an earlier one returns here: it gets the accuracy asked for first and does not
    // extend the deadline.
    if (pendingRequestCount() > 1)
        return; // the outstanding request answers this one too
    // A failed opening leaves m_oneShot null, so the next request tries again. The signals are
    // connected only when the source is made; doing it for each request would answer several times
    // for one position.
    if (!m_oneShot) {
        m_oneShot = createSource();
        if (!m_oneShot) {
            answerRequests(LocationError{LocationError::Code::Unavailable,
                                         QStringLiteral("The positioning source could not be opened.")});
            return;
        }
        connectSource(m_oneShot, true);
    }
    m_oneShot->setPreferredPositioningMethods(methodsFor(accuracy));
    // Our own deadline guarantees the answer even if the source never reports its time-out.
    m_requestDeadline = m_clock.schedule(requestTimeoutMs, [this] {
        answerRequests(errorFor(QGeoPositionInfoSource::UpdateTimeoutError));
    });
    // The source gets the same 30000 ms as our deadline. If it reports its time-out first,
    // sourceFailed() stops the deadline and gives the same error.
    m_oneShot->requestUpdate(static_cast<int>(requestTimeoutMs));
}

void QtLocationService::sourceFailed(QGeoPositionInfoSource::Error error, bool oneShot)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    qCInfo(lcSensors) << "positioning source failed:" << error;
    // Withdrawn before the error is passed on, so whoever receives the error already finds the
    // access denied. This holds for both sources.
    if (error == QGeoPositionInfoSource::AccessError)
        setAuthorization(Authorization::Denied);
    if (oneShot) {
        m_requestDeadline.stop();
        answerRequests(errorFor(error));
    } else {
        deliverError(errorFor(error));
    }
}

LocationFix QtLocationService::fixFrom(const QGeoPositionInfo &info) const
{
    LocationFix fix;
    const QGeoCoordinate coordinate = info.coordinate();
    // Without a valid coordinate the fix keeps its initial position and accuracy, while speed,
    // course and time are still filled in.
    if (coordinate.isValid()) {
        fix.latitude = coordinate.latitude();
        fix.longitude = coordinate.longitude();
        fix.horizontalAccuracy = attributeOr(info, QGeoPositionInfo::HorizontalAccuracy, -1);
    }
    // Only a three-dimensional coordinate carries an altitude, so a flat one leaves the altitude
    // and its accuracy at their initial values.
    if (coordinate.type() == QGeoCoordinate::Coordinate3D) {
        fix.altitude = coordinate.altitude();
        fix.verticalAccuracy = attributeOr(info, QGeoPositionInfo::VerticalAccuracy, -1);
    }
    fix.speed = attributeOr(info, QGeoPositionInfo::GroundSpeed, -1);
    fix.course = attributeOr(info, QGeoPositionInfo::Direction, -1);

    // Read once, so that the fallback time and the age below agree. At wall time 10000 and uptime
    // 5000, a measurement stamped 9400 is 600 ms old and gets uptime 4400. One without a valid
    // time counts as measured now, with age 0 and uptime 5000.
    const qint64 nowMs = m_clock.nowMs();
    fix.timestampMs = info.timestamp().isValid() ? info.timestamp().toMSecsSinceEpoch() : nowMs;
    // The uptime of the measurement: as long before now as its wall time is.
    fix.uptimeMs = m_clock.uptimeMs() - (nowMs - fix.timestampMs);
    return fix;
}

#include "moc_QtLocationService.cpp"
