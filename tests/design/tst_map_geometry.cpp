// The map's arithmetic: where a position lands on the Web Mercator square, which tile address an
// XYZ template gives, which region holds a set of positions, and which zoom shows it.
#include "TestRunner.h"

#include "map/MapGeometry.h"

#include <QTest>

// Most tests are tables: a _data() function lists inputs with expected results, and the function
// of the same name runs once for each row. Computed doubles are compared with a tolerance.
// Grouping of nearby points is covered as well.
class MapGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projection_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        // x and y are fractions of the world square, x from the left edge and y from the top, so y
        // grows towards the south.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("null island is the centre") << 0.0 << 0.0 << 0.5 << 0.5;
        QTest::newRow("date line west is the left edge") << 0.0 << -180.0 << 0.0 << 0.5;
        // 180 has to stay on the right edge. Wrapping it to -180 would put it at 0, the opposite
        // side.
        QTest::newRow("date line east is the right edge") << 0.0 << 180.0 << 1.0 << 0.5;
        QTest::newRow("the northern limit is the top edge") << MapGeometry::maxLatitude << 0.0 << 0.5 << 0.0;
        // The Mercator y grows without bound towards the poles, so latitudes beyond the limit have
        // to be clamped before projecting.
        QTest::newRow("the pole is clamped to the top edge") << 90.0 << 0.0 << 0.5 << 0.0;
        QTest::newRow("the south pole is clamped to the bottom edge") << -90.0 << 0.0 << 0.5 << 1.0;
        // 190° is the same meridian as -170°, which lies 10 of 360 degrees from the left edge.
        QTest::newRow("a longitude past 180 wraps") << 0.0 << 190.0 << (10.0 / 360.0) << 0.5;
        // Berlin: tile 8800/5373 at level 14 holds it.
        QTest::newRow("berlin") << 52.52 << 13.405 << 0.5372361 << 0.3279552;
    }

    void projection()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, x);
        QFETCH(double, y);
        const QPointF world = MapGeometry::project({latitude, longitude});
        // The expected values for Berlin are written with seven decimals, which is enough for this
        // tolerance. On failure the message shows the computed value.
        QVERIFY2(std::abs(world.x() - x) < 1e-6, qPrintable(QString::number(world.x(), 'f', 8)));
        QVERIFY2(std::abs(world.y() - y) < 1e-6, qPrintable(QString::number(world.y(), 'f', 8)));
    }

    void unprojectionReturnsThePosition_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("berlin") << 52.52 << 13.405;
        QTest::newRow("southern hemisphere, west") << -33.87 << -70.65;
        // Has to stay below the northern limit: a latitude past it is clamped by project() and
        // could not come back.
        QTest::newRow("near the northern limit") << 85.0 << 179.9;
    }

    void unprojectionReturnsThePosition()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const GeoCoordinate back = MapGeometry::unproject(MapGeometry::project({latitude, longitude}));
        QVERIFY(std::abs(back.latitude - latitude) < 1e-9);
        QVERIFY(std::abs(back.longitude - longitude) < 1e-9);
    }

    void unprojectionWrapsAndClamps()
    {
        // A quarter past the right edge is a quarter into the world again: 90° W.
        QVERIFY(std::abs(MapGeometry::unproject({1.25, 0.5}).longitude + 90.0) < 1e-9);
        // Unlike x, y does not wrap: a point above the top edge gives the northern limit.
        QVERIFY(std::abs(MapGeometry::unproject({0.5, -3}).latitude - MapGeometry::maxLatitude) < 1e-6);
    }

    void tileAddresses_data()
    {
        QTest::addColumn<QString>("addressTemplate");
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("address");
        const QString osmLike = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
        QTest::newRow("placeholders filled") << osmLike << 14 << 8800 << 5373 << QStringLiteral("https://tiles.example.org/14/8800/5373.png");
        QTest::newRow("placeholders in any order") << QStringLiteral("https://t.example.org/tile?x={x}&y={y}&level={z}") << 3 << 1 << 2
                                                   << QStringLiteral("https://t.example.org/tile?x=1&y=2&level=3");
        // Level 2 has 4 columns, 0 to 3, so column 5 is column 1 again.
        QTest::newRow("x wraps east round the world") << osmLike << 2 << 5 << 1 << QStringLiteral("https://tiles.example.org/2/1/1.png");
        // Column -1 is column 3. The C++ remainder -1 % 4 is -1, so a plain remainder would not
        // do.
        QTest::newRow("x wraps west round the world") << osmLike << 2 << -1 << 1 << QStringLiteral("https://tiles.example.org/2/3/1.png");
        // Rows do not wrap as columns do. Level 2 has rows 0 to 3, and 4 and -1 both give an empty
        // address.
        QTest::newRow("a row below the world has no tile") << osmLike << 2 << 0 << 4 << QString();
        QTest::newRow("a row above the world has no tile") << osmLike << 2 << 0 << -1 << QString();
        QTest::newRow("a level beyond the deepest has no tile") << osmLike << 20 << 0 << 0 << QString();
        QTest::newRow("an empty template gives nothing") << QString() << 1 << 0 << 0 << QString();
        // A template lacking a placeholder would give the same address for different tiles, so it
        // counts as unusable.
        QTest::newRow("a template without y gives nothing") << QStringLiteral("https://t.example.org/{z}/{x}.png") << 1 << 0 << 0 << QString();
        QTest::newRow("a file template gives nothing") << QStringLiteral("file:///tmp/{z}/{x}/{y}.png") << 1 << 0 << 0 << QString();
        QTest::newRow("plain http is allowed") << QStringLiteral("http://localhost:8080/{z}/{x}/{y}.png") << 0 << 0 << 0
                                               << QStringLiteral("http://localhost:8080/0/0/0.png");
    }

    void tileAddresses()
    {
        QFETCH(QString, addressTemplate);
        QFETCH(int, z);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, address);
        QCOMPARE(MapGeometry::tileAddress(addressTemplate, z, x, y), address);
    }

    void regionFit_data()
    {
        QTest::addColumn<QList<GeoCoordinate>>("points");
        QTest::addColumn<double>("centerLatitude");
        QTest::addColumn<double>("centerLongitude");
        QTest::addColumn<double>("latitudeSpan");
        QTest::addColumn<double>("longitudeSpan");
        QTest::newRow("one point gets the minimum span") << QList<GeoCoordinate>{{52.5, 13.4}} << 52.5 << 13.4 << 0.03 << 0.03;
        // Each span is the spread times 1.6, but at least 0.03, and each axis is taken by itself:
        // here the latitude gives 1.6 while the longitude, without spread, gets the minimum.
        QTest::newRow("one degree apart spans 1.6 degrees")
            << QList<GeoCoordinate>{{52.0, 13.4}, {53.0, 13.4}} << 52.5 << 13.4 << 1.6 << 0.03;
        // The mean of these points would be 50.3 and 10.5, pulled by the doubled point; the middle
        // of the extremes is 50.5 and 11. The spreads of 1 and 2 degrees become 1.6 and 3.2.
        QTest::newRow("centre is the middle of the extremes, not the mean")
            << QList<GeoCoordinate>{{50.0, 10.0}, {50.1, 10.0}, {50.1, 10.0}, {51.0, 12.0}} << 50.5 << 11.0 << 1.6 << 3.2;
        // 0.01 * 1.6 = 0.016 is below the minimum, so 0.03 applies.
        QTest::newRow("small spread stays at the minimum")
            << QList<GeoCoordinate>{{48.0, 11.0}, {48.01, 11.01}} << 48.005 << 11.005 << 0.03 << 0.03;
    }

    void regionFit()
    {
        QFETCH(QList<GeoCoordinate>, points);
        QFETCH(double, centerLatitude);
        QFETCH(double, centerLongitude);
        QFETCH(double, latitudeSpan);
        QFETCH(double, longitudeSpan);
        const std::optional<MapRegion> region = MapGeometry::fitRegion(points);
        // Has to come before the region is read below; an empty optional must not be dereferenced.
        QVERIFY(region.has_value());
        QVERIFY(std::abs(region->centerLatitude - centerLatitude) < 1e-9);
        QVERIFY(std::abs(region->centerLongitude - centerLongitude) < 1e-9);
        QVERIFY(std::abs(region->latitudeSpan - latitudeSpan) < 1e-9);
        QVERIFY(std::abs(region->longitudeSpan - longitudeSpan) < 1e-9);
    }

    void noPointsFitNoRegion() { QVERIFY(!MapGeometry::fitRegion({}).has_value()); }

    void zoomToFit_data()
    {
        QTest::addColumn<double>("longitudeSpan");
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<double>("zoom");
        QTest::newRow("the whole world in one tile") << 360.0 << 256.0 << 0.0;
        // At zoom z the world is 256 * 2^z wide. 360 degrees on a width of 512 give 2^z = 2, so
        // zoom 1.
        QTest::newRow("the whole world in two tiles' width") << 360.0 << 512.0 << 1.0;
        // A quarter of the world fills 256 when the whole is 1024 wide, so 2^z = 4 and the zoom is
        // 2.
        QTest::newRow("a quarter of the world in one tile") << 90.0 << 256.0 << 2.0;
        // Without a cap this span would come to a zoom of about 31.7.
        QTest::newRow("a tiny region stops at the deepest level") << 1e-7 << 256.0 << double(MapGeometry::maxZoom);
    }

    void zoomToFit()
    {
        QFETCH(double, longitudeSpan);
        QFETCH(double, viewWidth);
        QFETCH(double, zoom);
        // A flat sliver at the equator: the width decides.
        const MapRegion region{0, 0, 1e-9, longitudeSpan};
        // The view is 10,000 high and the region 1e-9 degrees tall, so the height would allow a
        // far deeper zoom than the width in each row.
        QVERIFY(std::abs(MapGeometry::zoomToFit(region, QSizeF(viewWidth, 10'000)) - zoom) < 1e-6);
    }

    void zoomToFitTakesTheTighterSide()
    {
        // 8 x 8 degrees around Germany on a 350 x 300 view: the height, stretched by Mercator, decides.
        const MapRegion region{51.1, 10.4, 8, 8};
        const double zoom = MapGeometry::zoomToFit(region, QSizeF(350, 300));
        // The region reaches 4 degrees to either side of 51.1, so from 47.1 to 55.1. The longitude
        // does not affect y and may be 0.
        const double north = MapGeometry::project({55.1, 0}).y();
        const double south = MapGeometry::project({47.1, 0}).y();
        // At the zoom found, the region's projected height has to fill the 300 of the view
        // exactly.
        QVERIFY(std::abs(std::exp2(zoom) * 256 * (south - north) - 300) < 1e-6);
        // The width then takes only about 188 of 350. Fitting the width instead would have pushed
        // the north and south edges out of view.
        QVERIFY(std::exp2(zoom) * 256 * 8 / 360 < 350);
    }

    void clustering_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QList<QList<int>>>("groups");
        const QList<QPointF> points{{0, 0}, {10, 0}, {100, 0}, {105, 5}};
        QTest::newRow("radius 0 never clusters") << points << 0.0 << QList<QList<int>>{{0}, {1}, {2}, {3}};
        // The first two points are 10 apart and the last two about 7.1, both within 20, while the
        // pairs lie at least 90 from each other.
        QTest::newRow("near points join the first group") << points << 20.0 << QList<QList<int>>{{0, 1}, {2, 3}};
        // The limit is inclusive: a distance equal to the radius still joins.
        QTest::newRow("exactly the radius joins") << QList<QPointF>{{0, 0}, {10, 0}} << 10.0 << QList<QList<int>>{{0, 1}};
        QTest::newRow("a huge radius makes one group") << points << 1000.0 << QList<QList<int>>{{0, 1, 2, 3}};
    }

    void clustering()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, radius);
        QFETCH(QList<QList<int>>, groups);
        // Groups hold indices into `points`, and the comparison includes order: indices rise
        // within a group, and groups follow their first index. An implementation that returns the
        // same groups in another order fails here.
        QCOMPARE(MapGeometry::clusterPoints(points, radius), groups);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(MapGeometryTest)
#include "tst_map_geometry.moc"
