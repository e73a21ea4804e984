// The map item without a window: the camera follows regions, fits and gestures; annotations become
// placements, near ones clusters; no tile address means no tiles.
#include "TestRunner.h"

#include "map/MapGeometry.h"
#include "map/MapSurface.h"

#include "Platform.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both values go in as doubles, the form a row needs to count as having a position in these tests.
QVariantMap surfacePoint(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

} // namespace

class MapSurfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and cleanup after it, so the platform, with its
    // settings, is in place before a MapSurface is built and goes away once that item has left
    // scope.
    void init() { TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void aRegionShownBeforeTheItemHasASizeIsAppliedLater()
    {
        MapSurface map;
        // Without a size there is nothing to fit the region into. The centre is taken at once,
        // while the zoom has to wait for setSize and must then equal what zoomToFit gives for the
        // same region and size.
        map.showRegion(51.1, 10.4, 8, 8);
        QCOMPARE(map.centerLatitude(), 51.1);
        map.setSize(QSizeF(350, 300));
        QVERIFY(std::abs(map.zoom() - MapGeometry::zoomToFit({51.1, 10.4, 8, 8}, QSizeF(350, 300))) < 1e-9);
        // The region shown holds the one asked for.
        const QVariantMap visible = map.visibleRegion();
        // The item is 350 by 300, so one direction usually shows more than the 8 degrees asked
        // for. Both spans are therefore checked as lower bounds, with a little room for rounding.
        QVERIFY(visible.value(QStringLiteral("latitudeSpan")).toDouble() >= 8 - 1e-6);
        QVERIFY(visible.value(QStringLiteral("longitudeSpan")).toDouble() >= 8 - 1e-6);
    }

    void fitLeavesTheViewWhenNothingHasAPosition()
    {
        MapSurface map;
        map.setSize(QSizeF(350, 300));
        map.showRegion(51.1, 10.4, 8, 8);
        const double zoom = map.zoom();
        QVERIFY(!map.fitCoordinates({}));
        // This latitude is text and the longitude is absent, so the row yields no position. Like
        // the empty list it makes the fit return false and leaves zoom and centre untouched.
        QVERIFY(!map.fitCoordinates({QVariantMap{{QStringLiteral("latitude"), QStringLiteral("52")}}}));
        QCOMPARE(map.zoom(), zoom);
        QCOMPARE(map.centerLatitude(), 51.1);

        QVERIFY(map.fitCoordinates({surfacePoint(52.0, 13.0), surfacePoint(53.0, 13.0)}));
        // The centre is the plain mean of the latitudes, (52 + 53) / 2 = 52.5. The midpoint on a
        // Mercator projection lies slightly off that and would miss the tolerance.
        QVERIFY(std::abs(map.centerLatitude() - 52.5) < 1e-9);
        QVERIFY(map.zoom() > zoom);
    }

    void positionsMapToPixelsAndBack()
    {
        MapSurface map;
        map.setSize(QSizeF(400, 400));
        map.showRegion(52.52, 13.405, 0.1, 0.1);
        // The centre of the region lands in the middle of the item, 400 / 2 = 200 in both
        // directions.
        QCOMPARE(map.pointFor(52.52, 13.405), QPointF(200, 200));
        const QPointF east = map.pointFor(52.52, 13.42);
        QVERIFY(east.x() > 200);
        const QVariantMap back = map.coordinateAt(east);
        QVERIFY(std::abs(back.value(QStringLiteral("longitude")).toDouble() - 13.42) < 1e-9);
    }

    void panningAndZoomKeepTheFingerOnItsPlace()
    {
        MapSurface map;
        map.setSize(QSizeF(400, 400));
        map.showRegion(52.52, 13.405, 0.1, 0.1);
        // The place under the finger is read before the zoom, so the same coordinate can be looked
        // up afterwards and must still lie at (300, 120).
        const QVariantMap underFinger = map.coordinateAt(QPointF(300, 120));
        map.zoomAround(2, QPointF(300, 120));
        const QPointF after = map.pointFor(underFinger.value(QStringLiteral("latitude")).toDouble(),
                                           underFinger.value(QStringLiteral("longitude")).toDouble());
        QVERIFY(std::abs(after.x() - 300) < 1e-6 && std::abs(after.y() - 120) < 1e-6);

        const QPointF before = map.pointFor(52.52, 13.405);
        map.panBy(30, -20);
        // Panning moves the content along with the finger: a fixed place shifts by exactly the
        // distance passed, here 30 to the right and 20 up.
        QVERIFY((map.pointFor(52.52, 13.405) - before - QPointF(30, -20)).manhattanLength() < 1e-6);

        // A huge value stops at maxZoom, and a zero afterwards leaves the zoom as it is.
        map.zoomAround(1e9, QPointF(0, 0));
        QCOMPARE(map.zoom(), double(MapGeometry::maxZoom));
        map.zoomAround(0, QPointF(0, 0));
        QCOMPARE(map.zoom(), double(MapGeometry::maxZoom));
    }

    void everyAnnotationIsPlacedUnlessClustered()
    {
        MapSurface map;
        map.setSize(QSizeF(350, 300));
        map.showRegion(52.52, 13.405, 0.4, 0.4);
        QVariantList annotations;
        for (int i = 0; i < 45; ++i)
            annotations.append(surfacePoint(52.4 + i * 0.005, 13.3 + i * 0.005));
        // A row without a position is skipped; indices still point into the list given.
        annotations.insert(3, QVariantMap{{QStringLiteral("name"), QStringLiteral("nowhere")}});
        map.setAnnotations(annotations);
        QCOMPARE(map.placements().size(), 45);
        // Row 3 of the list is the one without a position, so the fourth placement comes from row
        // 4. Code that looks up an annotation must use this index and not the position among the
        // placements.
        QCOMPARE(map.placements()[3].toMap().value(QStringLiteral("index")).toInt(), 4);

        QSignalSpy changed(&map, &MapSurface::placementsChanged);
        map.panBy(10, 10);
        // A pan emits no placementsChanged, so a drag does not announce a new list for each
        // movement.
        QCOMPARE(changed.size(), 0);

        map.setClusterRadius(40);
        const QVariantList clusters = map.placements();
        QVERIFY(clusters.size() < 45);
        int total = 0;
        for (const QVariant &cluster : clusters)
            total += cluster.toMap().value(QStringLiteral("count")).toInt();
        // The counts of the clusters add up to the 45 rows with a position, so clustering neither
        // drops an annotation nor counts one twice.
        QCOMPARE(total, 45);
    }

    void withoutATileAddressOnlyTheBackgroundIsDrawn()
    {
        MapSurface map;
        QCOMPARE(map.tileAddress(), QString());
        map.setSize(QSizeF(200, 200));
        map.showRegion(52.52, 13.405, 1, 1);
        QImage image(200, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        map.paint(&painter);
        QCOMPARE(map.tilesDrawn(), 0);
        // The background with a few graticule lines and labels.
        int background = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x)
                background += image.pixelColor(x, y).rgb() == map.backgroundColor().rgb() ? 1 : 0;
        }
        // At least 32,000 of the 40,000 pixels must keep the background colour. The upper bound
        // below fails if nothing was drawn over it.
        QVERIFY(background > 200 * 200 * 8 / 10);
        QVERIFY(background < 200 * 200);
    }

    void theTileAddressComesFromTheSetting()
    {
        // The setting is stored before the item is built. The spaces at both ends must be gone
        // from the address, while the placeholders in braces stay as they are.
        Platform::current().settings().setValue(MapSurface::tileAddressKey, QStringLiteral(" https://tiles.example.org/{z}/{x}/{y}.png "));
        MapSurface map;
        QCOMPARE(map.tileAddress(), QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png"));
    }
};

QUILLMERE_TEST_MAIN(MapSurfaceTest)
#include "tst_map_surface.moc"
