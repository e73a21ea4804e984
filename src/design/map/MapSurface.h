#pragma once

#include "MapGeometry.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The drawing and the camera of the shared map (QMMapView.qml wraps it with gestures and annotation
// delegates; screens use that wrapper). It paints raster tiles from the XYZ address of the setting
// `tileAddressKey` (empty by default) through the shared image cache, whose memory and disk levels
// cap what tiles take; without an address, or where a tile cannot be had (no network), it paints a
// plain background with a graticule of whole-degree lines, so the map stays readable offline. It
// places the caller's annotations and gathers near ones into clusters; the rider's position dot is
// painted on top of the tiles. Lives on the main thread.
//
// The camera is a centre and a zoom level (Web Mercator, 256-pixel tiles, 0 = the whole world in
// one tile). showRegion() and fitCoordinates() set both from degrees and wait for the item's size
// when it has none yet.
class MapSurface : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The centre of the view in degrees.
    Q_PROPERTY(double centerLatitude READ centerLatitude WRITE setCenterLatitude NOTIFY viewChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude WRITE setCenterLongitude NOTIFY viewChanged)
    // Zoom level, 0 to 19, fractions allowed.
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY viewChanged)
    // Grows by one with every change of the camera or the size; bindings that place items on the
    // map through pointFor() read it to be re-evaluated.
    Q_PROPERTY(int viewRevision READ viewRevision NOTIFY viewChanged)
    // The region the view shows now: {centerLatitude, centerLongitude, latitudeSpan, longitudeSpan}
    // in degrees; all 0 while the item has no size.
    Q_PROPERTY(QVariantMap visibleRegion READ visibleRegion NOTIFY viewChanged)
    // XYZ address template ("https://host/{z}/{x}/{y}.png"); starts as the setting's value. Empty or
    // unusable: the offline background only.
    Q_PROPERTY(QString tileAddress READ tileAddress WRITE setTileAddress NOTIFY tileAddressChanged)
    // The annotations: a list of objects or maps, each with numeric "latitude" and "longitude"
    // (others are skipped); any further keys belong to the caller's delegates.
    Q_PROPERTY(QVariantList annotations READ annotations WRITE setAnnotations NOTIFY annotationsChanged)
    // Annotations whose points lie closer than this many pixels form one cluster; 0 (the default)
    // never clusters.
    Q_PROPERTY(double clusterRadius READ clusterRadius WRITE setClusterRadius NOTIFY clusterRadiusChanged)
    // What to draw for the annotations, one entry per cluster (a single annotation is a cluster of
    // one): {latitude, longitude (of its first member), count, index (of its first member),
    // indices, annotation (the first member itself)}. Changes only when the grouping changes.
    Q_PROPERTY(QVariantList placements READ placements NOTIFY placementsChanged)
    // The rider's position dot; drawn only while `showsUserPosition`.
    Q_PROPERTY(bool showsUserPosition READ showsUserPosition WRITE setShowsUserPosition NOTIFY userPositionChanged)
    Q_PROPERTY(double userLatitude READ userLatitude WRITE setUserLatitude NOTIFY userPositionChanged)
    Q_PROPERTY(double userLongitude READ userLongitude WRITE setUserLongitude NOTIFY userPositionChanged)
    // Colours of the offline background, its graticule and labels, and the position dot (the
    // wrapper sets them from the design tokens).
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor graticuleColor READ graticuleColor WRITE setGraticuleColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor userColor READ userColor WRITE setUserColor NOTIFY colorsChanged)
    // Tiles painted in the last frame (0 when only the offline background shows).
    Q_PROPERTY(int tilesDrawn READ tilesDrawn NOTIFY tilesDrawnChanged)
    // The radius of the rounded rectangle the map is cut to (0: square corners); the painting is
    // cut, so it works under every renderer, the software one included.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    // Only the top corners are rounded: a map at the top of a card whose lower part continues it.
    Q_PROPERTY(bool roundsTopOnly READ roundsTopOnly WRITE setRoundsTopOnly NOTIFY shapeChanged)

public:
    // The setting that holds the tile address template; absent or empty: no tiles.
    static inline const QString tileAddressKey = QStringLiteral("quillmere.mapTileAddress");

    explicit MapSurface(QQuickItem *parent = nullptr);

    double centerLatitude() const { return m_center.latitude; }
    void setCenterLatitude(double latitude);
    double centerLongitude() const { return m_center.longitude; }
    void setCenterLongitude(double longitude);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    int viewRevision() const { return m_revision; }
    QVariantMap visibleRegion() const;
    QString tileAddress() const { return m_tileAddress; }
    void setTileAddress(const QString &address);
    QVariantList annotations() const { return m_annotations; }
    void setAnnotations(const QVariantList &annotations);
    double clusterRadius() const { return m_clusterRadius; }
    void setClusterRadius(double radius);
    QVariantList placements() const { return m_placements; }
    bool showsUserPosition() const { return m_showsUser; }
    void setShowsUserPosition(bool shows);
    double userLatitude() const { return m_user.latitude; }
    void setUserLatitude(double latitude);
    double userLongitude() const { return m_user.longitude; }
    void setUserLongitude(double longitude);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor graticuleColor() const { return m_graticule; }
    void setGraticuleColor(const QColor &color);
    QColor userColor() const { return m_userColor; }
    void setUserColor(const QColor &color);
    int tilesDrawn() const { return m_tilesDrawn; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool roundsTopOnly() const { return m_roundsTopOnly; }
    void setRoundsTopOnly(bool topOnly);

    // Shows the region (degrees): centred on it at the deepest zoom that holds it whole.
    Q_INVOKABLE void showRegion(double centerLatitude, double centerLongitude, double latitudeSpan,
                                double longitudeSpan);
    // Shows the smallest region holding every {latitude, longitude} of `coordinates`, widened by 1.6
    // and at least 0.03° each way; false (and nothing changes) when none has a position.
    Q_INVOKABLE bool fitCoordinates(const QVariantList &coordinates);
    // Moves the map with a finger by (dx, dy) pixels.
    Q_INVOKABLE void panBy(double dx, double dy);
    // Zooms by `factor` (2 = twice as large) keeping the point `anchor` (item pixels) in place.
    Q_INVOKABLE void zoomAround(double factor, const QPointF &anchor);
    // Where a position is drawn, in item pixels (may lie outside the item).
    Q_INVOKABLE QPointF pointFor(double latitude, double longitude) const;
    // The position under an item pixel: {latitude, longitude}.
    Q_INVOKABLE QVariantMap coordinateAt(const QPointF &point) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void viewChanged();
    void tileAddressChanged();
    void annotationsChanged();
    void clusterRadiusChanged();
    void placementsChanged();
    void userPositionChanged();
    void colorsChanged();
    void tilesDrawnChanged();
    void shapeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    double worldPixels() const;
    QPointF centerWorld() const;
    void setCamera(const GeoCoordinate &center, double zoom);
    void cameraChanged();
    void updatePlacements();
    void paintGraticule(QPainter *painter) const;
    int paintTiles(QPainter *painter);
    void requestTile(const QString &address);

    GeoCoordinate m_center{51.1, 10.4};
    double m_zoom = 4;
    int m_revision = 0;
    std::optional<MapRegion> m_pendingRegion;
    QString m_tileAddress;
    QVariantList m_annotations;
    QList<GeoCoordinate> m_annotationPoints;
    QList<int> m_annotationIndices;
    double m_clusterRadius = 0;
    QList<QList<int>> m_groups;
    QVariantList m_placements;
    bool m_showsUser = false;
    GeoCoordinate m_user;
    QColor m_background{0xEC, 0xEE, 0xF5};
    QColor m_graticule{0x8A, 0x8F, 0xA3};
    QColor m_userColor{0x1C, 0x6A, 0xA8};
    int m_tilesDrawn = 0;
    double m_cornerRadius = 0;
    bool m_roundsTopOnly = false;
    QHash<QString, QImage> m_tiles;
    QSet<QString> m_requested;
};
