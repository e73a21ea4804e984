/*
 * Draws a map of raster tiles over a degree grid and groups annotations for display on top of it.
 * The camera, a centre and a fractional zoom, is the state everything else derives from: it
 * changes only in setCamera(), and cameraChanged() then regroups the annotations and asks for a
 * repaint. Positions pass from degrees through the 0..1 world square to item pixels, with
 * worldPixels() as the scale and the item's middle as the origin. Annotations are not painted here
 * but published as placements. paint() requests the tiles it lacks, and each arrival triggers
 * another paint.
 */
#include "MapSurface.h"

#include "Platform.h"
#include "device/Settings.h"
#include "imagecache/QMImageCache.h"
#include "text/Numbers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Tiles kept decoded for drawing; the image cache keeps more in memory and on disk.
constexpr int keptTiles = 96;
// The graticule's spacing in degrees, finest last; the finest that leaves lines this far apart wins.
constexpr double graticuleSteps[] = {30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};
constexpr double graticuleMinimumGap = 70;
constexpr double userDotRadius = 7;

// Reads a position from either an object with latitude and longitude properties or a map with
// those keys. Missing, non-numeric, non-finite or out-of-range values give none, so callers can
// skip the entry.
std::optional<GeoCoordinate> coordinateOf(const QVariant &entry)
{
    const QVariantMap map = entry.canConvert<QObject *>() && entry.value<QObject *>()
        ? QVariantMap{{QStringLiteral("latitude"), entry.value<QObject *>()->property("latitude")},
                      {QStringLiteral("longitude"), entry.value<QObject *>()->property("longitude")}}
        : entry.toMap();
    const QVariant latitude = map.value(QStringLiteral("latitude"));
    const QVariant longitude = map.value(QStringLiteral("longitude"));
    auto numeric = [](const QVariant &value) {
        const int type = value.typeId();
        return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
            || type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong;
    };
    if (!numeric(latitude) || !numeric(longitude))
        return std::nullopt;
    const double lat = latitude.toDouble();
    const double lon = longitude.toDouble();
    // The range is that of real coordinates, wider than the map's: latitude 89 is accepted here
    // and drawn at the edge by project().
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        return std::nullopt;
    return GeoCoordinate{lat, lon};
}

// The arguments are taken by value because the coroutine outlives the call that starts it.
QCoro::Task<> loadMapTile(QPointer<MapSurface> surface, QUrl url, std::function<void(QImage)> deliver)
{
    const QImage image = co_await QMImageCache::shared().image(url);
    // The item may be destroyed while the image loads, and `deliver` uses it without a check of
    // its own, so this test must stay before the call.
    if (surface)
        deliver(image);
}

// The sign is carried by the letter alone, so -12 as a latitude takes an S; zero counts as north
// or east.
QString degreesLabel(double value, bool latitude)
{
    const QChar hemisphere = latitude ? (value >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
                                      : (value >= 0 ? QLatin1Char('E') : QLatin1Char('W'));
    return Numbers::shortDecimal(std::abs(value), 3) + QChar(0x00B0) + hemisphere;
}

} // namespace

MapSurface::MapSurface(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The setting is read only here. Without an installed platform or a stored value the address
    // is empty, which is no tile template, so just the graticule is drawn until setTileAddress()
    // supplies one.
    if (Platform::isInstalled())
        m_tileAddress = Platform::current().settings().text(tileAddressKey).value_or(QString()).trimmed();
}

// Goes through setCamera() like every other camera change, so clamping and notification are the
// same. Setting latitude and longitude one after the other makes two camera changes.
void MapSurface::setCenterLatitude(double latitude)
{
    setCamera({latitude, m_center.longitude}, m_zoom);
}

void MapSurface::setCenterLongitude(double longitude)
{
    setCamera({m_center.latitude, longitude}, m_zoom);
}

void MapSurface::setZoom(double zoom)
{
    setCamera(m_center, zoom);
}

QVariantMap MapSurface::visibleRegion() const
{
    // Without a size there is nothing visible, and all four values are zero.
    if (width() <= 0 || height() <= 0)
        return {{QStringLiteral("centerLatitude"), 0.0}, {QStringLiteral("centerLongitude"), 0.0},
                {QStringLiteral("latitudeSpan"), 0.0}, {QStringLiteral("longitudeSpan"), 0.0}};
    // The corners are found in pixels around the centre and turned back into degrees. unproject()
    // clamps y, so the latitude span stops at the edges of the world even when the view reaches
    // past them.
    const GeoCoordinate northWest = MapGeometry::unproject((centerWorld() * worldPixels() - QPointF(width(), height()) / 2) / worldPixels());
    const GeoCoordinate southEast = MapGeometry::unproject((centerWorld() * worldPixels() + QPointF(width(), height()) / 2) / worldPixels());
    // The longitude span comes from the width, because the corners' longitudes wrap and cannot be
    // subtracted across the date line. At zoom 0 the world is 256 pixels wide, so a view of 1024
    // would give 1440 degrees and is capped at 360.
    return {{QStringLiteral("centerLatitude"), m_center.latitude},
            {QStringLiteral("centerLongitude"), m_center.longitude},
            {QStringLiteral("latitudeSpan"), northWest.latitude - southEast.latitude},
            {QStringLiteral("longitudeSpan"), std::min(360.0, width() / worldPixels() * 360.0)}};
}

void MapSurface::setTileAddress(const QString &address)
{
    if (m_tileAddress == address)
        return;
    m_tileAddress = address;
    // Both collections are keyed by full address and are emptied together. A load still running
    // for the old template delivers under its old address, which the new template does not look up
    // unless it forms the same address.
    m_tiles.clear();
    m_requested.clear();
    Q_EMIT tileAddressChanged();
    update();
}

void MapSurface::setAnnotations(const QVariantList &annotations)
{
    m_annotations = annotations;
    // The two lists run in parallel: entry n of m_annotationIndices is the place in `annotations`
    // that point n came from. If the second of three entries is unusable, two points remain with
    // indices 0 and 2.
    m_annotationPoints.clear();
    m_annotationIndices.clear();
    for (int i = 0; i < annotations.size(); ++i) {
        if (const std::optional<GeoCoordinate> coordinate = coordinateOf(annotations.at(i))) {
            m_annotationPoints.append(*coordinate);
            m_annotationIndices.append(i);
        }
    }
    // Forgetting the groups makes updatePlacements() rebuild: new annotations may group exactly as
    // the old ones did and still carry different data.
    m_groups.clear();
    Q_EMIT annotationsChanged();
    // No repaint is requested, since paint() draws nothing from the annotations.
    updatePlacements();
}

void MapSurface::setClusterRadius(double radius)
{
    if (m_clusterRadius == radius)
        return;
    m_clusterRadius = radius;
    Q_EMIT clusterRadiusChanged();
    updatePlacements();
}

void MapSurface::setShowsUserPosition(bool shows)
{
    if (m_showsUser == shows)
        return;
    m_showsUser = shows;
    Q_EMIT userPositionChanged();
    update();
}

void MapSurface::setUserLatitude(double latitude)
{
    m_user.latitude = latitude;
    Q_EMIT userPositionChanged();
    update();
}

void MapSurface::setUserLongitude(double longitude)
{
    m_user.longitude = longitude;
    Q_EMIT userPositionChanged();
    update();
}

void MapSurface::setBackgroundColor(const QColor &color)
{
    m_background = color;
    Q_EMIT colorsChanged();
    update();
}

void MapSurface::setGraticuleColor(const QColor &color)
{
    m_graticule = color;
    Q_EMIT colorsChanged();
    update();
}

void MapSurface::setUserColor(const QColor &color)
{
    m_userColor = color;
    Q_EMIT colorsChanged();
    update();
}

// Centres the map on the region at the largest zoom that shows all of it. Before the item has a
// size no zoom can be worked out, so the region waits in m_pendingRegion for geometryChange().
void MapSurface::showRegion(double centerLatitude, double centerLongitude, double latitudeSpan, double longitudeSpan)
{
    const MapRegion region{centerLatitude, centerLongitude, latitudeSpan, longitudeSpan};
    if (width() <= 0 || height() <= 0) {
        m_pendingRegion = region;
        // The centre can be set already, so it reads correctly before layout; the zoom stays as it
        // is until then.
        setCamera({centerLatitude, centerLongitude}, m_zoom);
        return;
    }
    m_pendingRegion.reset();
    setCamera({centerLatitude, centerLongitude}, MapGeometry::zoomToFit(region, size()));
}

// Unusable entries are skipped; the camera moves, and true is returned, if at least one position
// remains.
bool MapSurface::fitCoordinates(const QVariantList &coordinates)
{
    QList<GeoCoordinate> points;
    for (const QVariant &entry : coordinates) {
        if (const std::optional<GeoCoordinate> coordinate = coordinateOf(entry))
            points.append(*coordinate);
    }
    const std::optional<MapRegion> region = MapGeometry::fitRegion(points);
    if (!region)
        return false;
    showRegion(region->centerLatitude, region->centerLongitude, region->latitudeSpan, region->longitudeSpan);
    return true;
}

void MapSurface::panBy(double dx, double dy)
{
    // A move by hand replaces a region still waiting for a size, which would otherwise override it
    // at the next layout.
    m_pendingRegion.reset();
    // The centre moves against the drag: at zoom 0, dragging 64 pixels to the right moves it 64 /
    // 256 = 0.25 of the world, or 90 degrees, west. unproject() wraps x and stops y at the edge.
    const QPointF world = centerWorld() - QPointF(dx, dy) / worldPixels();
    setCamera(MapGeometry::unproject(world), m_zoom);
}

// Scales the map by `factor` about a point of the item; doubling adds one zoom level. With the
// anchor 100 pixels right of the middle and a factor of 2, the anchor is 50 new-scale pixels'
// worth closer in world terms, so the centre moves by 50 of the old pixels towards it.
void MapSurface::zoomAround(double factor, const QPointF &anchor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    m_pendingRegion.reset();
    // The anchor's world position must be taken at the old zoom, before the new scale is worked
    // out.
    const QPointF anchorWorld = centerWorld() + (anchor - QPointF(width(), height()) / 2) / worldPixels();
    const double zoom = std::clamp(m_zoom + std::log2(factor), 0.0, double(MapGeometry::maxZoom));
    // Computed from the clamped zoom, so at either limit the scale stays the same and the map does
    // not drift towards the anchor.
    const double scale = std::exp2(zoom) * MapGeometry::tileSize;
    // The anchor stays under the finger: the new centre is as far from it, in the new scale.
    const QPointF center = anchorWorld - (anchor - QPointF(width(), height()) / 2) / scale;
    setCamera(MapGeometry::unproject(center), zoom);
}

// The item pixel of a position, which may lie outside the item. With the centre at 179 and the
// position at -179, the plain difference is about -0.994 of the world; adding 1 gives 0.0056, just
// right of the middle.
QPointF MapSurface::pointFor(double latitude, double longitude) const
{
    const QPointF world = MapGeometry::project({latitude, longitude});
    QPointF delta = world - centerWorld();
    // The nearer copy of the world, so a position across the date line stays beside the view.
    if (delta.x() > 0.5)
        delta.rx() -= 1.0;
    else if (delta.x() < -0.5)
        delta.rx() += 1.0;
    return delta * worldPixels() + QPointF(width(), height()) / 2;
}

// The reverse of pointFor(): a point beyond the world's top or bottom gives the edge latitude, and
// one past its side wraps to the other.
QVariantMap MapSurface::coordinateAt(const QPointF &point) const
{
    const GeoCoordinate coordinate =
        MapGeometry::unproject(centerWorld() + (point - QPointF(width(), height()) / 2) / worldPixels());
    return {{QStringLiteral("latitude"), coordinate.latitude}, {QStringLiteral("longitude"), coordinate.longitude}};
}

void MapSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // The first usable size settles a waiting region, and showRegion() clears it on the way.
    // Otherwise the camera stays, but positions are measured from the item's middle, so a new size
    // moves them all.
    if (m_pendingRegion && newGeometry.width() > 0 && newGeometry.height() > 0) {
        const MapRegion region = *m_pendingRegion;
        showRegion(region.centerLatitude, region.centerLongitude, region.latitudeSpan, region.longitudeSpan);
    } else {
        cameraChanged();
    }
}

double MapSurface::worldPixels() const
{
    // The width of the whole world in pixels, doubling with each level: 256 at zoom 0, 1024 at
    // zoom 2.
    return std::exp2(m_zoom) * MapGeometry::tileSize;
}

QPointF MapSurface::centerWorld() const
{
    return MapGeometry::project(m_center);
}

// The single place where the camera is written. It keeps the zoom within 0..maxZoom, the latitude
// within the projected world and the longitude within -180..180, so the other methods can rely on
// these ranges.
void MapSurface::setCamera(const GeoCoordinate &center, double zoom)
{
    // A zoom that is not finite keeps the present one and still lets the centre move; a centre
    // that is not finite drops the whole call.
    const double clampedZoom = std::isfinite(zoom) ? std::clamp(zoom, 0.0, double(MapGeometry::maxZoom)) : m_zoom;
    GeoCoordinate clamped = center;
    if (!std::isfinite(clamped.latitude) || !std::isfinite(clamped.longitude))
        return;
    clamped.latitude = std::clamp(clamped.latitude, -MapGeometry::maxLatitude, MapGeometry::maxLatitude);
    // The round trip through the world square wraps the longitude, so 190 becomes -170 while 180
    // stays 180.
    clamped.longitude = MapGeometry::unproject(MapGeometry::project(clamped)).longitude;
    // An unchanged camera ends here, which avoids needless signals, regrouping and painting.
    if (clamped.latitude == m_center.latitude && clamped.longitude == m_center.longitude && clampedZoom == m_zoom)
        return;
    m_center = clamped;
    m_zoom = clampedZoom;
    cameraChanged();
}

void MapSurface::cameraChanged()
{
    // Raised before the signal, so whatever reads it in response finds the new value.
    ++m_revision;
    Q_EMIT viewChanged();
    updatePlacements();
    update();
}

// Groups the annotations by their distance in pixels, so zooming in splits groups that zooming out
// had joined. Each placement stands at its group's first member and carries that annotation.
void MapSurface::updatePlacements()
{
    QList<QPointF> points;
    points.reserve(m_annotationPoints.size());
    for (const GeoCoordinate &coordinate : std::as_const(m_annotationPoints))
        points.append(pointFor(coordinate.latitude, coordinate.longitude));
    QList<QList<int>> groups = MapGeometry::clusterPoints(points, m_clusterRadius);
    // Panning usually leaves the groups alone, and placements hold coordinates rather than pixels,
    // so the old ones remain right. The size test covers an emptied annotation list: both group
    // lists are then empty while the old placements are still there.
    if (groups == m_groups && m_placements.size() == groups.size())
        return;
    m_groups = std::move(groups);
    m_placements.clear();
    for (const QList<int> &group : std::as_const(m_groups)) {
        const int first = group.first();
        QVariantList indices;
        // Group members count the usable points; they are mapped back to places in the original
        // annotation list.
        for (int member : group)
            indices.append(m_annotationIndices.at(member));
        m_placements.append(QVariantMap{{QStringLiteral("latitude"), m_annotationPoints.at(first).latitude},
                                        {QStringLiteral("longitude"), m_annotationPoints.at(first).longitude},
                                        {QStringLiteral("count"), int(group.size())},
                                        {QStringLiteral("index"), m_annotationIndices.at(first)},
                                        {QStringLiteral("indices"), indices},
                                        {QStringLiteral("annotation"), m_annotations.at(m_annotationIndices.at(first))}});
    }
    Q_EMIT placementsChanged();
}

void MapSurface::setCornerRadius(double radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    Q_EMIT shapeChanged();
    update();
}

void MapSurface::setRoundsTopOnly(bool topOnly)
{
    if (m_roundsTopOnly == topOnly)
        return;
    m_roundsTopOnly = topOnly;
    Q_EMIT shapeChanged();
    update();
}

void MapSurface::paint(QPainter *painter)
{
    if (m_cornerRadius > 0) {
        // With the top only, the rounded rectangle reaches below the item so its lower corners fall
        // outside what is painted.
        const double below = m_roundsTopOnly ? m_cornerRadius : 0;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, width(), height() + below), m_cornerRadius, m_cornerRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        // The clip applies to everything painted after it, so it must be set before the
        // background.
        painter->setClipPath(shape);
    }
    painter->fillRect(QRectF(0, 0, width(), height()), m_background);
    // The graticule lies under the tiles: it shows wherever a tile is missing.
    paintGraticule(painter);
    const int drawn = paintTiles(painter);
    // Signalled only when the number changes, not on each paint.
    if (m_tilesDrawn != drawn) {
        m_tilesDrawn = drawn;
        Q_EMIT tilesDrawnChanged();
    }
    if (m_showsUser) {
        const QPointF dot = pointFor(m_user.latitude, m_user.longitude);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // The halo goes first so that the dot covers its middle. It reaches 15.4 pixels out,
        // against 7 for the dot.
        QColor halo = m_userColor;
        halo.setAlphaF(0.25);
        painter->setBrush(halo);
        painter->drawEllipse(dot, userDotRadius * 2.2, userDotRadius * 2.2);
        painter->setPen(QPen(Qt::white, 2.5));
        painter->setBrush(m_userColor);
        painter->drawEllipse(dot, userDotRadius, userDotRadius);
    }
}

// Draws labelled lines of longitude and latitude at a spacing that suits the zoom, keeping them at
// whole multiples of the step so they stay put on the map while it is panned.
void MapSurface::paintGraticule(QPainter *painter) const
{
    const QVariantMap region = visibleRegion();
    const double span = std::max(region.value(QStringLiteral("longitudeSpan")).toDouble(), 1e-9);
    const double pixelsPerDegree = width() / span;
    double step = graticuleSteps[0];
    // At 100 pixels per degree, a step of 1 leaves 100 pixels and is taken, while 0.5 would leave
    // 50, under the minimum of 70, and ends the search. If even the widest step is too narrow, 30
    // stays.
    for (double candidate : graticuleSteps) {
        if (candidate * pixelsPerDegree < graticuleMinimumGap)
            break;
        step = candidate;
    }
    const double north = coordinateAt(QPointF(0, 0)).value(QStringLiteral("latitude")).toDouble();
    const double south = coordinateAt(QPointF(0, height())).value(QStringLiteral("latitude")).toDouble();

    QColor line = m_graticule;
    line.setAlphaF(0.45);
    painter->setPen(QPen(line, 1));
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    const double west = m_center.longitude - span / 2;
    const double east = m_center.longitude + span / 2;
    // Starts at the first multiple of the step inside the view: from 12.3 with a step of 5, at 15.
    // The longitude may run past 180 here, so the loop needs no special case at the date line.
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
        const double x = pointFor(m_center.latitude, lon).x();
        painter->setPen(QPen(line, 1));
        painter->drawLine(QPointF(x, 0), QPointF(x, height()));
        painter->setPen(m_graticule);
        // Only the label is wrapped: a line at 190 reads as -170, and so as west.
        double shown = std::fmod(lon + 540.0, 360.0) - 180.0;
        // Repeated adding can leave a tiny remainder instead of 0; anything under half a step is
        // labelled as zero, so it does not read as west.
        painter->drawText(QPointF(x + 3, height() - 4), degreesLabel(std::abs(shown) < step / 2 ? 0 : shown, false));
    }
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double y = pointFor(lat, m_center.longitude).y();
        painter->setPen(QPen(line, 1));
        painter->drawLine(QPointF(0, y), QPointF(width(), y));
        painter->setPen(m_graticule);
        painter->drawText(QPointF(4, y - 3), degreesLabel(std::abs(lat) < step / 2 ? 0 : lat, true));
    }
}

// Draws the tiles already loaded, requests the others and returns how many images were drawn.
// Without a usable template it returns 0 and the graticule remains visible.
int MapSurface::paintTiles(QPainter *painter)
{
    if (!MapGeometry::isTileTemplate(m_tileAddress) || width() <= 0 || height() <= 0)
        return 0;
    // Tiles exist at whole levels only, so the level below is used and enlarged: at zoom 12.5,
    // level 12 is drawn with tiles of about 362 pixels.
    const int level = std::clamp(int(std::floor(m_zoom)), 0, MapGeometry::maxZoom);
    const double tilePixels = MapGeometry::tileSize * std::exp2(m_zoom - level);
    const QPointF topLeft = centerWorld() * worldPixels() - QPointF(width(), height()) / 2;
    // Columns are not limited to the level, because tileAddress() wraps them: column -1 shows the
    // world's last column to the left of its first. Rows do not wrap and are limited to those that
    // exist.
    const int firstX = int(std::floor(topLeft.x() / tilePixels));
    const int firstY = std::max(0, int(std::floor(topLeft.y() / tilePixels)));
    const int lastX = int(std::floor((topLeft.x() + width()) / tilePixels));
    const int lastY = std::min((1 << level) - 1, int(std::floor((topLeft.y() + height()) / tilePixels)));
    int drawn = 0;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const QString address = MapGeometry::tileAddress(m_tileAddress, level, x, y);
            if (address.isEmpty())
                continue;
            const auto found = m_tiles.constFind(address);
            if (found == m_tiles.constEnd()) {
                requestTile(address);
                // The tile is left out of this pass; its delivery asks for the next one.
                continue;
            }
            // A null image marks a tile that failed to load; the entry itself keeps it from being
            // requested again.
            if (found->isNull())
                continue;
            // Placed by the unwrapped column, so a repeated world appears beside the first instead
            // of on top of it.
            const QRectF target(x * tilePixels - topLeft.x(), y * tilePixels - topLeft.y(), tilePixels, tilePixels);
            painter->drawImage(target, *found);
            ++drawn;
        }
    }
    return drawn;
}

void MapSurface::requestTile(const QString &address)
{
    // A tile still loading has no entry in m_tiles, so each paint comes here for it; this set
    // stops a second load.
    if (m_requested.contains(address))
        return;
    // When full, everything is dropped rather than the oldest tiles, and those in view are
    // requested again by later paints. Both collections must go together: an address left in
    // m_requested without an image would never load again.
    if (m_tiles.size() >= keptTiles) {
        m_tiles.clear();
        m_requested.clear();
    }
    m_requested.insert(address);
    QPointer<MapSurface> self(this);
    std::function<void(QImage)> deliver = [self, address](QImage image) {
        // A failed tile stays empty for this item's life, so an offline map does not ask again on
        // every frame; the graticule shows where tiles are missing.
        self->m_tiles.insert(address, image);
        self->update();
    };
    // The returned task is not kept: a QCoro coroutine starts at once and runs on without it.
    loadMapTile(self, QUrl(address), std::move(deliver));
}

#include "moc_MapSurface.cpp"
