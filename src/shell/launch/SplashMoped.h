#pragma once

#include "SplashMetrics.h"
#include "SplashMopedPose.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// The star of the launch scene: an orange moped with its rider, seen from the side and riding to
// the left, with the light that carries the motion (road glow, headlight pool and beam with dust,
// reflection, shadow, exhaust puffs, tail-light trail, lens flare). It is drawn in its own model
// space: x to the right, y downwards, the road at y = 54, the front wheel on the left; one model
// unit is one scene unit on screen and the model's x = 52 sits at the pose's centre. The fixed
// outlines are prepared once; a frame depends only on the metrics and the pose.
class SplashMoped
{
public:
    SplashMoped();

    void drawRide(QPainter &painter, const SplashMetrics &metrics, const SplashMopedPose &pose) const;

    // The rolling and bobbing that the distance travelled gives the moped.
    static double wheelDegrees(double distance, double unit);
    static double bob(double distance, double unit);
    // Spokes fade and a blur disc grows as the wheels spin faster.
    static double spokeOpacity(double speed);
    static double blurOpacity(double speed);
    // The tail-light trail's length in scene units.
    static double trailLength(double speed);

    // One speck of dust in the headlight beam, in the lens's own units (the beam points to −x).
    struct Mote
    {
        QPointF center;
        double radius = 0;
        double opacity = 0;
        // Distance ahead of the lens.
        double ahead = 0;
    };
    static Mote mote(int index, double distance, double unit, double time);
    static constexpr int moteCount = 14;

private:
    void drawMoped(QPainter &painter, double wheelDegrees, double speed) const;
    void drawRider(QPainter &painter) const;
    void drawBeam(QPainter &painter) const;
    void drawWheel(QPainter &painter, QPointF center, double degrees, double speed) const;

    QPointF m_front{16, 42};
    QPointF m_rear{86, 42};
    QPointF m_lens{18.4, 15.2};
    QPointF m_tailLamp{98.8, 32.9};
    QPointF m_exhaustTip{103.5, 45};
    QPainterPath m_tank;
    QPainterPath m_seat;
    QPainterPath m_sideCover;
    QPainterPath m_exhaustHeader;
    QPainterPath m_headlightShell;
    QPainterPath m_visor;
    QPainterPath m_boot;
    QConicalGradient m_rimGradient;
};
