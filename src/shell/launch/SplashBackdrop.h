#pragma once

#include "SplashMetrics.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

// The night scenery of the launch scene for one canvas size: sky, moon and stars, two parallax
// layers of mountains and hills with a village, the road with its posts and lamps, and the grass in
// front. Everything that does not move is generated once, from fixed seeds, when it is made, so two
// backdrops of one size are identical; the draw operations only read it.
class SplashBackdrop
{
public:
    struct Star
    {
        double x = 0;
        double y = 0;
        double radius = 0;
        double phase = 0; // radians
        double rate = 0;  // radians per second
        double alpha = 0;
    };

    explicit SplashBackdrop(const SplashMetrics &metrics);

    void drawSky(QPainter &painter, double time, double p) const;
    void drawLandscape(QPainter &painter, double scroll) const;
    void drawRoad(QPainter &painter, double scroll, double mopedX) const;
    void drawForeground(QPainter &painter, double scroll) const;

    const SplashMetrics &metrics() const { return m; }
    double horizonY() const { return m_horizonY; }
    double farPeriod() const { return m_farPeriod; }
    const QList<Star> &stars() const { return m_stars; }
    const QPainterPath &mountains() const { return m_mountains; }
    const QPainterPath &mountainRidge() const { return m_mountainRidge; }
    const QPainterPath &hills() const { return m_hills; }
    // The lit windows of the houses and the tower, left to right.
    const QList<QRectF> &windows() const { return m_windows; }
    const QPainterPath &grass() const { return m_grass; }

    // The height of the hills at x (a period of farPeriod).
    double hill(double x) const;
    // The horizontal offsets at which a layer of `period` moving at `parallax` times the scroll is
    // drawn so that it covers a canvas of `width`.
    static QList<double> tileOffsets(double period, double parallax, double scroll, double width);
    // How brightly a delineator post `offsetUnits` scene units ahead of the headlight's catch
    // point catches its light: 1 right there, fading to 0 at 90 units, 0 outside.
    static double postCatch(double offsetUnits);
    // The shooting star's brightness at progress p, or none when it is not in the sky.
    static std::optional<double> shootingStarBrightness(double p);

private:
    void generateStars();
    void generateMountains();
    void generateHills();
    void generateGrass();
    void drawShootingStar(QPainter &painter, double p) const;
    void drawMoon(QPainter &painter) const;
    void drawPost(QPainter &painter, double x, double mopedX) const;
    void drawLamp(QPainter &painter, double x) const;

    SplashMetrics m;
    double w = 0;
    double h = 0;
    double u = 0;
    double base = 0;
    double m_horizonY = 0;
    double m_farPeriod = 0;
    double m_grassPeriod = 0;
    QPointF m_moonCenter;
    double m_moonRadius = 0;
    double m_lampHeight = 0;
    double m_lampArm = 0;
    QPainterPath m_lampCone;
    QList<Star> m_stars;
    QPainterPath m_mountains;
    QPainterPath m_mountainRidge;
    QPainterPath m_hills;
    QList<QRectF> m_windows;
    QPainterPath m_grass;
};
