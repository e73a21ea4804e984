#include "SplashMoped.h"

#include "SplashPaint.h"
#include "SplashPalette.h"
#include "theme/AppColor.h"

#include <QPainter>

#include <cmath>

using namespace SplashPaint;
using SplashPalette::color;

namespace {

// The road in model space, the beam's reach and how deep the reflection fades into the road.
constexpr double modelGround = 54;
constexpr double beamLength = 98;
constexpr double reflectionDepth = 34;
constexpr double modelCenterX = 52;
constexpr double wheelRadius = 12;

double fraction(double x)
{
    return x - std::floor(x);
}

QColor cyan(double opacity)
{
    return color(AppColor::cyan().light.rgb, opacity);
}

QColor volt(double opacity)
{
    return color(AppColor::volt().light.rgb, opacity);
}

// Turns model points by the pitch (clockwise on screen for positive degrees) about the rear
// wheel's contact point.
QTransform pitchRotation(double degrees)
{
    return QTransform::fromTranslate(86, modelGround).rotate(degrees).translate(-86, -modelGround);
}

} // namespace

double SplashMoped::wheelDegrees(double distance, double unit)
{
    // Wheels of radius 12 rolling to the left turn counter-clockwise.
    return -(distance / (wheelRadius * unit)) * 180 / M_PI;
}

double SplashMoped::bob(double distance, double unit)
{
    return 0.26 * unit * std::sin(0.085 * distance / unit);
}

double SplashMoped::spokeOpacity(double speed)
{
    return 0.85 - 0.55 * speed;
}

double SplashMoped::blurOpacity(double speed)
{
    return speed > 0 ? 0.14 * speed : 0;
}

double SplashMoped::trailLength(double speed)
{
    return 8 + 110 * speed;
}

SplashMoped::Mote SplashMoped::mote(int index, double distance, double unit, double time)
{
    Mote mote;
    // Dust hangs still over the road, so as the moped travels each speck comes nearer the lens
    // and, once past the beam's near end, wraps round to its far end.
    mote.ahead = 6 + 58 * fraction(0.618 * index - distance / (64 * unit));
    mote.radius = 0.22 + 0.16 * fraction(0.77 * index);
    mote.center = QPointF(-mote.ahead, (fraction(0.379 * index) - 0.3) * (3 + 0.4 * mote.ahead));
    mote.opacity = 0.55 * (0.5 + 0.5 * std::sin(6 * time + 1.7 * index)) * (1 - mote.ahead / 70);
    return mote;
}

void SplashMoped::drawRide(QPainter &painter, const SplashMetrics &metrics, const SplashMopedPose &pose) const
{
    const double u = metrics.u;
    const double g = metrics.groundY;
    if (u <= 0)
        return;
    const double x0 = pose.centerX - modelCenterX * u;
    const QTransform pitch = pitchRotation(pose.pitchDegrees);
    const QTransform body = pitch * QTransform::fromTranslate(x0, g - modelGround * u + bob(pose.distance, u)).scale(u, u);
    const QPointF lens = body.map(m_lens);
    const QPointF tailLamp = body.map(m_tailLamp);
    const QPointF exhaustTip = body.map(m_exhaustTip);
    const double wheels = wheelDegrees(pose.distance, u);

    {
        Additive additive(painter);
        painter.save();
        painter.translate(pose.centerX, g);
        painter.scale(u, 0.16 * u);
        fillGlow(painter, {0, 0}, 62, {{0, cyan(0.22)}, {0.5, volt(0.05)}, {1, volt(0)}});
        painter.restore();

        painter.save();
        painter.translate(x0 + u * pitch.map(m_lens).x() - 56 * u, g + 1.5 * u);
        painter.scale(u, 0.15 * u);
        fillGlow(painter, {0, 0}, 48,
                 {{0, color(SplashPalette::headlight, 0.34)}, {1, color(SplashPalette::headlight, 0)}});
        painter.restore();
    }

    // The reflection is squashed to 62 % and does not bob.
    const QRectF road(0, g, metrics.w, reflectionDepth * u);
    drawMaskedLayer(
        painter, road, 0.26,
        [&](QPainter &layer) {
            layer.translate(x0, g + 0.62 * modelGround * u);
            layer.scale(u, -0.62 * u);
            layer.setTransform(pitch, true);
            drawMoped(layer, wheels, pose.speed);
            drawRider(layer);
        },
        [&](QPainter &layer) {
            layer.fillRect(road, verticalGradient(g, g + reflectionDepth * u,
                                                  {{0, color(SplashPalette::black)}, {1, color(SplashPalette::black, 0)}}));
        });

    painter.setPen(Qt::NoPen);
    painter.setBrush(color(SplashPalette::black, 0.55));
    painter.drawEllipse(QRectF(x0 + 5 * u, g - 1.4 * u, 98 * u, 4.2 * u));

    for (int i = 0; i < 9; ++i) {
        const double age = fraction(1.5 * pose.time + i / 9.0);
        const QPointF centre(exhaustTip.x() + 1.5 * u + u * (20 + 46 * pose.speed) * age,
                             exhaustTip.y() - u * (9 * age * age + 0.8 * std::sin(7 * age + i)));
        fillDisc(painter, centre, u * (1.3 + 6.2 * age), color(SplashPalette::smoke, 0.24 * (1 - age) * (1 - age)));
    }

    {
        Additive additive(painter);
        painter.save();
        painter.translate(tailLamp);
        painter.scale(u * trailLength(pose.speed), u);
        painter.fillRect(QRectF(0, -0.55, 1, 1.1),
                         horizontalGradient(0, 1, {{0, color(SplashPalette::tailLight, 0.7)},
                                                   {1, color(SplashPalette::tailLight, 0)}}));
        painter.restore();
    }

    painter.save();
    painter.setTransform(body, true);
    drawMoped(painter, wheels, pose.speed);
    drawRider(painter);
    painter.restore();

    Additive additive(painter);
    painter.save();
    painter.translate(tailLamp);
    painter.scale(u, u);
    fillGlow(painter, {0, 0}, 8, {{0, color(SplashPalette::tailLight, 0.75)}, {1, color(SplashPalette::tailLight, 0)}});
    painter.restore();

    painter.save();
    painter.translate(lens);
    painter.scale(u, u);
    painter.rotate(pose.pitchDegrees);
    drawBeam(painter);
    for (int i = 0; i < moteCount; ++i) {
        const Mote speck = mote(i, pose.distance, u, pose.time);
        fillDisc(painter, speck.center, speck.radius, color(SplashPalette::headlight, speck.opacity));
    }
    fillGlow(painter, {0, 0}, 12,
             {{0, color(SplashPalette::white, 0.95)}, {0.5, color(SplashPalette::headlight, 0.45)},
              {1, color(SplashPalette::headlight, 0)}});
    painter.fillRect(QRectF(-30, -0.28, 60, 0.56),
                     horizontalGradient(-30, 30, {{0, color(SplashPalette::flare, 0)},
                                                  {0.5, color(SplashPalette::flare, 0.75)},
                                                  {1, color(SplashPalette::flare, 0)}}));
    painter.restore();
}

void SplashMoped::drawBeam(QPainter &painter) const
{
    const QRectF cone(-beamLength, -0.6 * beamLength, beamLength, 1.32 * beamLength);
    const QRectF maskArea = cone.adjusted(-6, -6, 6, 6);
    const QColor black = color(SplashPalette::black);
    const QColor softBlack = color(SplashPalette::black, 0.55);
    const QColor clear = color(SplashPalette::black, 0);
    drawMaskedLayer(
        painter, maskArea, 1,
        [&](QPainter &layer) {
            QRadialGradient light(QPointF(0, 0), beamLength);
            light.setStops(gradientStops({{0, color(SplashPalette::headlight, 0.9)},
                                          {0.28, color(SplashPalette::headlight, 0.46)},
                                          {0.68, color(SplashPalette::headlight, 0.14)},
                                          {1, color(SplashPalette::headlight, 0)}}));
            layer.fillRect(cone, light);
        },
        [&](QPainter &layer) {
            // A soft-edged wedge opening to the left, a little below the lens's level.
            layer.fillRect(maskArea, clockwiseConicGradient({0, 0}, {{0, clear},
                                                                     {0.384, clear},
                                                                     {0.432, softBlack},
                                                                     {0.478, black},
                                                                     {0.524, softBlack},
                                                                     {0.572, clear},
                                                                     {1, clear}}));
        });
}
