/*
 * Measures from latitude and longitude alone; a difference in altitude adds nothing.
 */
#include "LocationFix.h"

#include <QGeoCoordinate>

double LocationFix::distanceTo(const LocationFix &other) const
{
    return QGeoCoordinate(latitude, longitude).distanceTo(QGeoCoordinate(other.latitude, other.longitude));
}
