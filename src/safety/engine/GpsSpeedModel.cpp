/*
 * Turns position fixes into a speed in km/h and its display text. Updates start once location use
 * is allowed, either directly in start() or later in authorizationChanged(), and each fix then
 * passes through positionUpdated(), which drops unusable speeds and keeps the last good one.
 * Owning m_updates is what keeps the updates alive.
 */
#include "GpsSpeedModel.h"

#include "Platform.h"
#include "text/LocationTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kmhPerMps = 3.6;

} // namespace

GpsSpeedModel::GpsSpeedModel(QObject *parent)
    : QObject(parent), m_manager(&Platform::current().location())
{
    connect(m_manager, &LocationService::authorizationChanged, this, &GpsSpeedModel::authorizationChanged);
    m_authorized = LocationService::allowsUse(m_manager->authorization());
}

GpsSpeedModel::~GpsSpeedModel() = default;

QVariant GpsSpeedModel::speedKmhValue() const
{
    return m_speedKmh ? QVariant(*m_speedKmh) : QVariant();
}

QString GpsSpeedModel::speedText() const
{
    if (!m_speedKmh)
        return QStringLiteral("\u2013 km/h");
    // Rounded as printf's "%.0f" rounds, and never in the device's number format.
    char digits[512]; // room for the largest double written out in full
    // Precision 0 rounds exact ties to the even digit: 12.5 gives "12", 13.5 gives "14".
    const auto written = std::to_chars(digits, digits + sizeof digits, *m_speedKmh, std::chars_format::fixed, 0);
    return QString::fromLatin1(digits, written.ptr - digits) + QStringLiteral(" km/h");
}

QString GpsSpeedModel::noSourceText() const
{
    return m_manager && !m_manager->hasSource() ? noLocationSourceText() : QString();
}

void GpsSpeedModel::start()
{
    if (!m_manager)
        return;
    const auto status = m_manager->authorization();
    if (status == LocationService::Authorization::NotDetermined)
        m_manager->requestWhenInUseAuthorization();
    // Uses the status read before the request; an answer the rider gives later arrives through
    // authorizationChanged(), which starts the updates.
    setAuthorized(LocationService::allowsUse(status));
    if (m_authorized)
        startUpdatingLocation();
}

void GpsSpeedModel::stopUpdatingLocation()
{
    // Destroying the object also drops its signal connection.
    m_updates.reset();
}

void GpsSpeedModel::authorizationChanged(LocationService::Authorization authorization)
{
    setAuthorized(LocationService::allowsUse(authorization));
    if (m_authorized)
        startUpdatingLocation();
}

void GpsSpeedModel::startUpdatingLocation()
{
    // Repeated calls keep updates that are still running; ended ones are replaced.
    if (!m_manager || (m_updates && m_updates->isRunning()))
        return;
    m_updates = m_manager->startUpdates(LocationUpdateOptions{LocationAccuracy::Best, false});
    connect(m_updates.get(), &LocationUpdates::positionUpdated, this, &GpsSpeedModel::positionUpdated);
}

void GpsSpeedModel::positionUpdated(const LocationFix &fix)
{
    // A negative speed is the device's mark for "unknown"; an infinite one is no speed either.
    if (!std::isfinite(fix.speed) || fix.speed < 0)
        return;
    // 10 m/s becomes 36 km/h. A speed of -0.0 passes the check above, and max() turns it into 0.0,
    // so the text never reads "-0 km/h".
    m_speedKmh = std::max(0.0, fix.speed * kmhPerMps);
    Q_EMIT speedKmhChanged();
}

void GpsSpeedModel::setAuthorized(bool authorized)
{
    if (m_authorized == authorized)
        return;
    m_authorized = authorized;
    Q_EMIT authorizedChanged();
}

#include "moc_GpsSpeedModel.cpp"
