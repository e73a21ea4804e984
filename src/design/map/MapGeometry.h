#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// The arithmetic of the shared map: Web Mercator (the projection of the common XYZ raster tiles),
// tile addresses, regions and what fits a view. Plain functions without state; any thread may call
// them.

struct GeoCoordinate
{
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
};

// A rectangle on the map in degrees: its centre and its full height and width.
struct MapRegion
{
    double centerLatitude = 0;
    double centerLongitude = 0;
    double latitudeSpan = 0;
    double longitudeSpan = 0;
};

namespace MapGeometry {

// The latitude at which the square Web Mercator world ends; positions beyond it are drawn on the edge.
constexpr double maxLatitude = 85.05112878;
// Pixels of one tile side, and the deepest tile level the item asks for.
constexpr int tileSize = 256;
constexpr int maxZoom = 19;

// The position on the world square, both axes from 0 to 1: x grows east from 180° W, y grows south
// from the northern edge. Latitudes beyond ±maxLatitude are clamped; longitudes wrap into -180..180.
QPointF project(const GeoCoordinate &coordinate);
// The inverse of project(); x outside 0..1 wraps round the world, y is clamped to 0..1.
GeoCoordinate unproject(const QPointF &world);

// The address of one tile from an XYZ template holding "{z}", "{x}" and "{y}" (each once or more).
// x wraps round the world at level z; an empty text for a row outside the level, a level outside
// 0..maxZoom, a template without all three placeholders, or one that is not http(s).
QString tileAddress(const QString &addressTemplate, int z, int x, int y);
// Whether a template can give tile addresses at all.
bool isTileTemplate(const QString &addressTemplate);

// The smallest region holding every coordinate, its spans widened by `spanFactor` and at least
// `minimumSpan` degrees; none for an empty list.
std::optional<MapRegion> fitRegion(const QList<GeoCoordinate> &coordinates, double spanFactor = 1.6,
                                   double minimumSpan = 0.03);

// The zoom level (fractional, 0..maxZoom) at which `region` just fits a view of `viewSize` pixels.
double zoomToFit(const MapRegion &region, const QSizeF &viewSize);

// Groups of nearby points: each point joins the first group whose first point lies within `radius`
// (pixels, or any unit the points use), in the order given. Returns each group's member indices;
// a radius of 0 or less puts every point in a group of its own.
QList<QList<int>> clusterPoints(const QList<QPointF> &points, double radius);

} // namespace MapGeometry
