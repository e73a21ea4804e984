/*
 * Converts between degrees, the 0..1 world square and tile addresses, and works out which region
 * or zoom shows a set of points. project() and unproject() are the base: zoomToFit() measures
 * heights through project(), because a degree of latitude grows taller towards the poles.
 * Longitudes and tile columns wrap round the world, while latitudes are clamped and tile rows
 * outside the level are refused.
 */
#include "MapGeometry.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MapGeometry {

namespace {

// Brings a longitude into -180 up to but not including 180: 190 gives -170, and 180 itself gives
// -180, so callers that need the right edge must keep 180 away from here.
double wrapLongitude(double longitude)
{
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    // fmod keeps the sign of its input: -190 leaves -10 here, which becomes 350 and then 170.
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}

} // namespace

QPointF project(const GeoCoordinate &coordinate)
{
    // The clamp also keeps the formula below away from the poles, where tan and 1/cos grow without
    // bound.
    const double latitude = std::clamp(coordinate.latitude, -maxLatitude, maxLatitude);
    double longitude = coordinate.longitude;
    // 180° E is the world's right edge, not its left one.
    if (longitude != 180.0)
        longitude = wrapLongitude(longitude);
    const double x = (longitude + 180.0) / 360.0;
    const double radians = latitude * std::numbers::pi / 180.0;
    // The equator gives log(1) = 0 and so y = 0.5; the final clamp takes up rounding at the two
    // edges.
    const double y = (1.0 - std::log(std::tan(radians) + 1.0 / std::cos(radians)) / std::numbers::pi) / 2.0;
    return {x, std::clamp(y, 0.0, 1.0)};
}

GeoCoordinate unproject(const QPointF &world)
{
    const double y = std::clamp(world.y(), 0.0, 1.0);
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))) * 180.0 / std::numbers::pi;
    double longitude = world.x() * 360.0 - 180.0;
    // Exactly 180 is left alone, so x = 1 comes back as the right edge; x = 1.25 gives 270 and
    // wraps to -90.
    if (longitude < -180.0 || longitude > 180.0)
        longitude = wrapLongitude(longitude);
    return {latitude, longitude};
}

bool isTileTemplate(const QString &addressTemplate)
{
    if (!addressTemplate.contains(QLatin1String("{z}")) || !addressTemplate.contains(QLatin1String("{x}"))
        || !addressTemplate.contains(QLatin1String("{y}")))
        return false;
    const QUrl url(addressTemplate);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

QString tileAddress(const QString &addressTemplate, int z, int x, int y)
{
    // The level is checked before it is used as a shift count below.
    if (z < 0 || z > maxZoom || !isTileTemplate(addressTemplate))
        return {};
    const qint64 count = qint64(1) << z;
    if (y < 0 || y >= count)
        return {};
    // The second modulo handles negative columns: at level 2 (4 columns) x = -1 gives 3, and x = 5
    // gives 1.
    const qint64 wrappedX = ((x % count) + count) % count;
    QString address = addressTemplate;
    address.replace(QLatin1String("{z}"), QString::number(z));
    address.replace(QLatin1String("{x}"), QString::number(wrappedX));
    address.replace(QLatin1String("{y}"), QString::number(y));
    return address;
}

std::optional<MapRegion> fitRegion(const QList<GeoCoordinate> &coordinates, double spanFactor, double minimumSpan)
{
    if (coordinates.isEmpty())
        return std::nullopt;
    double south = coordinates.first().latitude;
    double north = south;
    double west = coordinates.first().longitude;
    double east = west;
    for (const GeoCoordinate &coordinate : coordinates) {
        south = std::min(south, coordinate.latitude);
        north = std::max(north, coordinate.latitude);
        west = std::min(west, coordinate.longitude);
        east = std::max(east, coordinate.longitude);
    }
    // With the default arguments, latitudes 50.0 and 50.1 give a span of 0.16 degrees, while a
    // single point has no extent and gets 0.03.
    return MapRegion{(south + north) / 2.0, (west + east) / 2.0, std::max((north - south) * spanFactor, minimumSpan),
                     std::max((east - west) * spanFactor, minimumSpan)};
}

double zoomToFit(const MapRegion &region, const QSizeF &viewSize)
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return 0;
    const double north = region.centerLatitude + region.latitudeSpan / 2.0;
    const double south = region.centerLatitude - region.latitudeSpan / 2.0;
    const double worldHeight = project({south, 0}).y() - project({north, 0}).y();
    const double worldWidth = std::min(region.longitudeSpan, 360.0) / 360.0;
    // Starts at the deepest level and lets each axis lower it, so the tighter axis decides and a
    // span of zero sets no bound. A span of 90 degrees in a view 512 pixels wide allows 512 / (256
    // * 0.25) = 8 times, which is zoom 3.
    double zoom = maxZoom;
    if (worldWidth > 0)
        zoom = std::min(zoom, std::log2(viewSize.width() / (tileSize * worldWidth)));
    if (worldHeight > 0)
        zoom = std::min(zoom, std::log2(viewSize.height() / (tileSize * worldHeight)));
    return std::clamp(zoom, 0.0, double(maxZoom));
}

QList<QList<int>> clusterPoints(const QList<QPointF> &points, double radius)
{
    QList<QList<int>> groups;
    for (int i = 0; i < points.size(); ++i) {
        bool joined = false;
        if (radius > 0) {
            for (QList<int> &group : groups) {
                // Distance is measured to the group's first point only, so groups do not grow in
                // chains: with radius 10, points at 0, 8 and 16 give {0, 8} and {16}. The result
                // therefore depends on the order of the points.
                const QPointF delta = points.at(group.first()) - points.at(i);
                if (std::hypot(delta.x(), delta.y()) <= radius) {
                    group.append(i);
                    joined = true;
                    break;
                }
            }
        }
        if (!joined)
            groups.append(QList<int>{i});
    }
    return groups;
}

} // namespace MapGeometry
