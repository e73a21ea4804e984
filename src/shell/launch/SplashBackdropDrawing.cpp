/*
 * Paints the prepared scenery from back to front, with all motion coming from the arguments: time
 * for the twinkling, p for the shooting star and scroll for everything that passes by. A growing
 * scroll moves the layers to the right, by 0.05 of it for the mountains, 0.14 for the hills, all
 * of it for posts, lamps and dashes, and 1.85 for the grass, which gives the depth. The sky covers
 * the whole canvas and so has to be painted before the other passes. Light is added on top through
 * short Additive blocks.
 */
#include "SplashBackdrop.h"

#include "SplashPaint.h"
#include "SplashPalette.h"
#include "theme/AppColor.h"

#include <QPainter>

#include <cmath>

using namespace SplashPaint;
using SplashPalette::color;

namespace {

QColor cyan(double opacity)
{
    // The light variant is taken whatever theme is active, so the night scene keeps its colours.
    return color(AppColor::cyan().light.rgb, opacity);
}

QColor volt(double opacity)
{
    return color(AppColor::volt().light.rgb, opacity);
}

} // namespace

void SplashBackdrop::drawSky(QPainter &painter, double time, double p) const
{
    painter.fillRect(QRectF(0, 0, w, h), color(SplashPalette::background));
    // The sky runs one unit past the horizon, so that rounding leaves no seam where the road
    // begins.
    painter.fillRect(QRectF(0, 0, w, m_horizonY + 1),
                     verticalGradient(0, m_horizonY,
                                      {{0, color(SplashPalette::skyTop)},
                                       {0.58, color(SplashPalette::skyMid)},
                                       {1, color(SplashPalette::skyHorizon)}}));

    painter.save();
    // Moving to the horizon, scaling and moving back squashes the glow about the horizon line,
    // which itself stays put. The circle of radius 0.85w becomes an ellipse reaching 0.255w
    // upwards.
    painter.translate(0.5 * w, m_horizonY);
    painter.scale(1, 0.3);
    painter.translate(-0.5 * w, -m_horizonY);
    fillGlow(painter, {0.42 * w, m_horizonY}, 0.85 * w, {{0, cyan(0.26)}, {0.5, volt(0.07)}, {1, volt(0)}});
    painter.restore();

    for (const Star &star : m_stars) {
        // The factor swings between 0.1 and 1, so a star dims but never goes out entirely.
        const double twinkle = 0.55 + 0.45 * std::sin(star.phase + star.rate * time);
        fillDisc(painter, {star.x, star.y}, star.radius, color(SplashPalette::white, star.alpha * twinkle));
    }
    drawShootingStar(painter, p);
    drawMoon(painter);
}

void SplashBackdrop::drawShootingStar(QPainter &painter, double p) const
{
    const std::optional<double> brightness = shootingStarBrightness(p);
    if (!brightness)
        return;
    // Runs from 0 to 1 while the star is visible. At p = 0.175 it is 0.5, which puts the head at
    // 0.48w and 0.1125h.
    const double along = (p - 0.1) / 0.15;
    const QPointF head(0.66 * w + along * (0.3 * w - 0.66 * w), 0.075 * h + along * (0.15 * h - 0.075 * h));
    // The tail points up and to the right, back along the line of flight, which falls to the left
    // at nearly the same slope.
    const QPointF tail = head + QPointF(0.13 * w, -0.027 * h);
    QLinearGradient trail(head, tail);
    trail.setStops(gradientStops({{0, color(SplashPalette::white, 0.9 * *brightness)},
                                  {1, color(SplashPalette::white, 0)}}));
    strokeLine(painter, head, tail, trail, 0.42 * u);
    fillDisc(painter, head, 0.42 * u, color(SplashPalette::white, *brightness));
}

void SplashBackdrop::drawMoon(QPainter &painter) const
{
    const double r = m_moonRadius;
    const QPointF c = m_moonCenter;
    // The glow goes first, so that the opaque disc covers its centre and the shaded spots lie on
    // the disc.
    fillGlow(painter, c, 6 * r,
             {{0, color(SplashPalette::moon, 0.22)}, {0.5, color(SplashPalette::moon, 0.05)},
              {1, color(SplashPalette::moon, 0)}});
    fillDisc(painter, c, r, color(SplashPalette::moon));
    fillDisc(painter, c + QPointF(-0.32 * r, -0.22 * r), 0.24 * r, color(SplashPalette::moonShade, 0.55));
    fillDisc(painter, c + QPointF(0.30 * r, 0.18 * r), 0.16 * r, color(SplashPalette::moonShade, 0.45));
    fillDisc(painter, c + QPointF(-0.05 * r, 0.48 * r), 0.11 * r, color(SplashPalette::moonShade, 0.40));
}

void SplashBackdrop::drawLandscape(QPainter &painter, double scroll) const
{
    for (const double offset : tileOffsets(m_farPeriod, 0.05, scroll, w)) {
        painter.save();
        painter.translate(offset, 0);
        painter.fillPath(m_mountains, color(SplashPalette::mountainFar));
        // Only the ridge line is stroked, over the fill, so no bright edge shows where two tiles
        // meet.
        painter.strokePath(m_mountainRidge, QPen(color(SplashPalette::mountainRim, 0.75), 0.28 * u, Qt::SolidLine,
                                                 Qt::RoundCap, Qt::RoundJoin));
        painter.restore();
    }

    // This haze comes after the mountains and before the hills: it fades the mountains' feet into
    // the horizon and leaves the hills dark in front of it.
    painter.fillRect(QRectF(0, m_horizonY - 0.16 * base, w, 0.16 * base + 1),
                     verticalGradient(m_horizonY - 0.16 * base, m_horizonY,
                                      {{0, color(SplashPalette::skyHorizon, 0)},
                                       {1, color(SplashPalette::skyHorizon, 0.62)}}));

    // A scroll of 100 moves this layer by 14 and the mountains by 5. The windows share the
    // coordinates of the hills, so they must be drawn under the same translation to stay on their
    // houses.
    for (const double offset : tileOffsets(m_farPeriod, 0.14, scroll, w)) {
        painter.save();
        painter.translate(offset, 0);
        painter.fillPath(m_hills, color(SplashPalette::hillNear));
        for (const QRectF &window : m_windows) {
            fillDisc(painter, window.center(), 2.2 * window.width(), color(SplashPalette::windowWarm, 0.16));
            painter.fillRect(window, color(SplashPalette::windowWarm, 0.92));
        }
        painter.restore();
    }
}

void SplashBackdrop::drawRoad(QPainter &painter, double scroll, double mopedX) const
{
    // The asphalt has faded into the background colour at 0.55 of the 62u, about 34u below the
    // horizon.
    painter.fillRect(QRectF(0, m_horizonY, w, h - m_horizonY),
                     verticalGradient(m_horizonY, m_horizonY + 62 * u,
                                      {{0, color(SplashPalette::asphaltFar)},
                                       {0.34, color(SplashPalette::asphaltNear)},
                                       {0.55, color(SplashPalette::background)},
                                       {1, color(SplashPalette::background)}}));
    painter.fillRect(QRectF(0, m_horizonY, w, 6 * u),
                     verticalGradient(m_horizonY, m_horizonY + 6 * u, {{0, cyan(0.16)}, {1, cyan(0)}}));
    strokeLine(painter, {0, m_horizonY + 0.7 * u}, {w, m_horizonY + 0.7 * u},
               color(SplashPalette::roadMarking, 0.26), 0.42 * u, Qt::FlatCap);

    const double postStep = 0.47 * w;
    // The row starts one step left of the remainder and runs one step past the right edge, so
    // posts and lamps standing just outside still send their light in. On a canvas without width
    // the step is 0, fmod gives NaN and the loop does not run.
    for (double x = std::fmod(scroll + 0.12 * w, postStep) - postStep; x < w + postStep; x += postStep)
        drawPost(painter, x, mopedX);
    // Twice the post step, so the lamps keep their place among the posts: 0.18w to the right of
    // every second one.
    const double lampStep = 0.94 * w;
    for (double x = std::fmod(scroll + 0.3 * w, lampStep) - lampStep; x < w + lampStep; x += lampStep)
        drawLamp(painter, x);
    const double dashStep = 0.36 * w;
    const double dashY = m.groundY - 3.4 * u;
    // A dash extends only to the right of x, so the row can end at the canvas edge. It fills 0.4
    // of its step, 0.144w, and leaves a gap of 0.216w.
    for (double x = std::fmod(scroll, dashStep) - dashStep; x < w; x += dashStep)
        strokeLine(painter, {x, dashY}, {x + 0.4 * dashStep, dashY}, color(SplashPalette::roadMarking, 0.34), 0.62 * u);

    strokeLine(painter, {0, m.roadNearY - 2 * u}, {w, m.roadNearY - 2 * u}, color(SplashPalette::roadMarking, 0.22),
               1.05 * u, Qt::FlatCap);
}

void SplashBackdrop::drawPost(QPainter &painter, double x, double mopedX) const
{
    const double top = m_horizonY - 7.6 * u;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(SplashPalette::postWhite, 0.72));
    painter.drawRoundedRect(QRectF(x - 0.8 * u, top, 1.6 * u, 8.4 * u), 0.5 * u, 0.5 * u);
    painter.fillRect(QRectF(x - 0.8 * u, top + 1.2 * u, 1.6 * u, 2.6 * u), color(SplashPalette::rubber));

    // The light catches posts 30u to the left of mopedX. With mopedX at 100u, a post at 25u is 45
    // units ahead and gives 0.5: the reflector's opacity is 0.775 and its glow 2.7u in radius. As
    // the scroll carries the post right it brightens, then loses the effect once past the point.
    const double caught = postCatch((mopedX - 30 * u - x) / u);
    painter.fillRect(QRectF(x - 0.45 * u, top + 1.7 * u, 0.9 * u, 1.6 * u),
                     color(SplashPalette::white, 0.55 + 0.45 * caught));
    if (caught > 0) {
        Additive additive(painter);
        fillDisc(painter, {x, top + 2.5 * u}, u * (1 + 3.4 * caught), color(SplashPalette::headlight, 0.5 * caught));
    }
}

// The order builds the lamp up: light cone and pool of light at the back, the pole over them, the
// glow around the head over the pole, and the white tube last.
void SplashBackdrop::drawLamp(QPainter &painter, double x) const
{
    const double top = m_horizonY - m_lampHeight;
    const QPointF head(x - m_lampArm, top);
    {
        Additive additive(painter);
        painter.save();
        painter.translate(head);
        // The cone was built around the origin, hence the move to the head. The gradient spans
        // 89u, exactly the cone's length.
        painter.fillPath(m_lampCone, verticalGradient(0, m_lampHeight + 9 * u,
                                                      {{0, color(SplashPalette::lampWarm, 0.17)},
                                                       {1, color(SplashPalette::lampWarm, 0.03)}}));
        painter.restore();

        painter.save();
        // Moving before scaling keeps the pool's centre at its true height. The scale then
        // flattens the 36u circle to about 6.8u above and below.
        painter.translate(x - m_lampArm, m.groundY - u);
        painter.scale(1, 0.19);
        fillGlow(painter, {0, 0}, 36 * u,
                 {{0, color(SplashPalette::lampWarm, 0.26)}, {1, color(SplashPalette::lampWarm, 0)}});
        painter.restore();
    }

    const QColor pole = color(SplashPalette::lampPole);
    const QPointF poleTop(x, top + 2.5 * u);
    const QPointF elbow(x - 0.45 * m_lampArm, top + 0.3 * u);
    strokeLine(painter, {x, m_horizonY + 0.6 * u}, poleTop, pole, 1.1 * u);
    strokeLine(painter, poleTop, elbow, pole, 0.9 * u);
    // The arm ends 2.2u beyond the head, level with the far end of the 4.4u tube centred there.
    strokeLine(painter, elbow, {x - m_lampArm - 2.2 * u, top - 0.1 * u}, pole, 1.2 * u);

    const QPointF lampCentre(x - m_lampArm, top + 0.5 * u);
    {
        Additive additive(painter);
        // The wide faint glow and the small strong one overlap and add up, making a bright core
        // with a soft rim.
        fillGlow(painter, lampCentre, 34 * u,
                 {{0, color(SplashPalette::lampWarm, 0.17)}, {1, color(SplashPalette::lampWarm, 0)}});
        fillGlow(painter, lampCentre, 9 * u,
                 {{0, color(SplashPalette::lampWarm, 0.95)}, {0.5, color(SplashPalette::lampWarm, 0.22)},
                  {1, color(SplashPalette::lampWarm, 0)}});
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(SplashPalette::white));
    painter.drawRoundedRect(QRectF(lampCentre.x() - 2.2 * u, lampCentre.y() - 0.1 * u, 4.4 * u, 0.9 * u), 0.45 * u,
                            0.45 * u);
}

void SplashBackdrop::drawForeground(QPainter &painter, double scroll) const
{
    // Moving faster than the road makes the grass pass in front of it. For a scroll of w the
    // offsets are −0.15w and 0.85w, so two strips cover the canvas.
    for (const double offset : tileOffsets(m_grassPeriod, 1.85, scroll, w)) {
        painter.save();
        painter.translate(offset, 0);
        painter.fillPath(m_grass, color(SplashPalette::background));
        painter.restore();
    }
}
