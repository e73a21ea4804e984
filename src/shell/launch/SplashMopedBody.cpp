#include "SplashMoped.h"

#include "SplashPaint.h"
#include "SplashPalette.h"
#include "theme/AppColor.h"

#include <QPainter>

#include <cmath>

using namespace SplashPaint;
using SplashPalette::color;

namespace {

void line(QPainter &painter, double x1, double y1, double x2, double y2, const QBrush &brush, double width,
          Qt::PenCapStyle cap = Qt::RoundCap)
{
    strokeLine(painter, {x1, y1}, {x2, y2}, brush, width, cap);
}

void roundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
}

void oval(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(rect);
}

void outlinedOval(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &outline, double width)
{
    painter.setPen(QPen(outline, width));
    painter.setBrush(fill);
    painter.drawEllipse(rect);
}

// Turns what `draw` paints by `degrees` about `pivot`.
template<typename Draw>
void turned(QPainter &painter, QPointF pivot, double degrees, Draw draw)
{
    painter.save();
    painter.translate(pivot);
    painter.rotate(degrees);
    painter.translate(-pivot);
    draw();
    painter.restore();
}

} // namespace

SplashMoped::SplashMoped()
{
    m_tank.moveTo(29, 18.5);
    m_tank.cubicTo(29.4, 15.2, 31.6, 12.8, 35.5, 12.6);
    m_tank.lineTo(50.5, 12.7);
    m_tank.cubicTo(53.8, 12.8, 55.9, 15.4, 56, 19);
    m_tank.cubicTo(56.1, 22.8, 54.6, 26.6, 51, 27.6);
    m_tank.cubicTo(46.5, 28.5, 41.5, 28.4, 38.5, 27.2);
    m_tank.cubicTo(34.2, 25.6, 30.2, 22.4, 29, 18.5);
    m_tank.closeSubpath();

    m_seat.moveTo(53, 14.2);
    m_seat.cubicTo(53.4, 13, 54.6, 12.4, 56.5, 12.4);
    m_seat.lineTo(88.5, 12.4);
    m_seat.cubicTo(91.4, 12.4, 92.8, 13.6, 92.8, 15.2);
    m_seat.cubicTo(92.8, 17.4, 91.2, 18.6, 88.6, 18.7);
    m_seat.lineTo(57, 19);
    m_seat.cubicTo(54.6, 19, 52.8, 16.8, 53, 14.2);
    m_seat.closeSubpath();

    m_sideCover.moveTo(56, 23);
    m_sideCover.lineTo(73.5, 23);
    m_sideCover.cubicTo(73.5, 28.5, 71.8, 33.4, 68.5, 35.5);
    m_sideCover.lineTo(58.5, 35.5);
    m_sideCover.cubicTo(56.6, 33.2, 55.6, 27.6, 56, 23);
    m_sideCover.closeSubpath();

    m_exhaustHeader.moveTo(39.6, 37.2);
    m_exhaustHeader.cubicTo(39.8, 42.6, 41.6, 47.6, 45.5, 48);
    m_exhaustHeader.lineTo(62, 47.6);

    m_headlightShell.moveTo(20, 10.6);
    m_headlightShell.cubicTo(25, 10.6, 28.4, 12.6, 28.4, 15.2);
    m_headlightShell.cubicTo(28.4, 17.8, 25, 19.8, 20, 19.8);
    m_headlightShell.closeSubpath();

    m_visor.moveTo(45.6, -18);
    m_visor.cubicTo(47.4, -18.5, 49.8, -18.4, 51.2, -17.6);
    m_visor.cubicTo(52.2, -16.6, 52.4, -14.2, 52, -12.6);
    m_visor.lineTo(46.6, -12.6);
    m_visor.cubicTo(45.4, -14, 45, -16.2, 45.6, -18);
    m_visor.closeSubpath();

    m_boot.moveTo(54.6, 43.4);
    m_boot.lineTo(59.8, 43.2);
    m_boot.lineTo(60.4, 49);
    m_boot.lineTo(51.6, 49.4);
    m_boot.cubicTo(50.4, 49.4, 50.2, 47.6, 51.2, 46.6);
    m_boot.cubicTo(52.2, 45.4, 53.4, 43.8, 54.6, 43.4);
    m_boot.closeSubpath();

    m_rimGradient = clockwiseConicGradient({0, 0},
                                           {{0, color(SplashPalette::chrome)},
                                            {0.2, color(SplashPalette::chromeDark)},
                                            {0.4, color(SplashPalette::chrome)},
                                            {0.6, color(SplashPalette::chromeMid)},
                                            {0.8, color(SplashPalette::chromeDark)},
                                            {1, color(SplashPalette::chrome)}});
}

void SplashMoped::drawWheel(QPainter &painter, QPointF center, double degrees, double speed) const
{
    fillDisc(painter, center, 12, color(SplashPalette::tire));
    painter.setPen(QPen(color(SplashPalette::tireEdge), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(center, 11.75, 11.75);
    fillDisc(painter, center, 9.5, color(SplashPalette::wheelWell));

    // Tangential spokes that turn with the wheel.
    QPainterPath spokes;
    for (int k = 0; k < 18; ++k) {
        const double a = degrees * M_PI / 180 + k * 2 * M_PI / 18;
        spokes.moveTo(center + 2.4 * QPointF(std::cos(a + 0.5), std::sin(a + 0.5)));
        spokes.lineTo(center + 8.7 * QPointF(std::cos(a), std::sin(a)));
    }
    painter.strokePath(spokes, QPen(color(SplashPalette::chromeMid, spokeOpacity(speed)), 0.3, Qt::SolidLine,
                                    Qt::RoundCap));
    if (speed > 0)
        fillDisc(painter, center, 8.7, color(SplashPalette::chromeMid, blurOpacity(speed)));

    QConicalGradient rim = m_rimGradient;
    rim.setCenter(center);
    painter.setPen(QPen(QBrush(rim), 1.15));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(center, 9, 9);
    strokeArc(painter, center, 9, 212, 30, color(SplashPalette::white, 0.75), 0.5);

    fillDisc(painter, center, 3.2, color(SplashPalette::chromeDark));
    fillDisc(painter, center, 2.2, color(SplashPalette::chrome));
    fillDisc(painter, center, 0.8, color(SplashPalette::engineDark));
}

void SplashMoped::drawMoped(QPainter &painter, double wheelDegrees, double speed) const
{
    using namespace SplashPalette;
    drawWheel(painter, m_rear, wheelDegrees, speed);
    drawWheel(painter, m_front, wheelDegrees, speed);

    line(painter, 60, 39.5, 86, 42, color(engineDark), 2); // swing arm
    line(painter, 60, 37.6, 84, 40.2, color(rubber), 2.6); // drive belt
    line(painter, 82.5, 40.5, 78.6, 23, color(chromeMid), 1.1); // rear shock
    for (int k = 0; k < 7; ++k) {
        const double f = 0.14 + 0.105 * k;
        const double x = 82.5 - 3.9 * f;
        const double y = 40.5 - 17.5 * f;
        line(painter, x - 1.46, y + 0.33, x + 1.46, y - 0.33, color(chrome), 0.62);
    }
    line(painter, 28, 17.5, 52, 31, color(bodyDark), 2.4); // frame tube
    line(painter, 41, 26.5, 46.5, 35.5, color(engineDark), 1.5);
    line(painter, 56.5, 22, 60, 38.5, color(engineDark), 1.9);
    strokeArc(painter, m_rear, 13.7, 196, 150, color(body), 1.9); // rear mudguard
    line(painter, 89, 16.6, 101.5, 16.6, color(chromeMid), 0.8); // luggage rack
    line(painter, 101.5, 16.6, 98.6, 30.6, color(chromeMid), 0.8);
    line(painter, 94, 16.6, 93, 22, color(chromeMid), 0.7);
    roundedRect(painter, {97.2, 31.2, 3.2, 3.4}, 1, color(tailLight));

    turned(painter, {48.5, 36.8}, 24, [&] {
        roundedRect(painter, {38.2, 33.4, 10.6, 6.8}, 0.8, color(engineDark));
        for (int k = 0; k < 6; ++k) {
            const double x = 39.6 + 1.55 * k;
            line(painter, x, 32.9, x, 40.7, color(engineLight), 0.62, Qt::FlatCap);
        }
        roundedRect(painter, {36.2, 33.8, 2.3, 6}, 0.6, color(engine));
        line(painter, 36.2, 36.8, 34.4, 36.8, color(postWhite), 0.9); // spark plug
        line(painter, 34.2, 36.8, 33.4, 36.8, color(rubber), 1.2);    // plug cap
    });

    roundedRect(painter, {46.5, 35, 18.5, 12.2}, 4.2,
                verticalGradient(35, 47.2, {{0, color(engineLight)}, {0.45, color(engine)}, {1, color(engineDark)}}));
    outlinedOval(painter, {52.9, 36.1, 10.6, 10.6}, color(engineLight), color(engineDark), 0.45);
    oval(painter, {54.8, 38, 6.8, 6.8}, color(engine));
    oval(painter, {57.4, 40.6, 1.6, 1.6}, color(chrome));
    oval(painter, {48, 40.2, 4.8, 4.8}, color(engineDark));
    oval(painter, {48.9, 41.1, 3, 3}, color(engineLight));
    roundedRect(painter, {60.5, 30.6, 4.6, 4.2}, 1, color(engineLight));
    line(painter, 53.2, 48.8, 58.6, 48.8, color(rubber), 1.7); // stand

    painter.setBrush(Qt::NoBrush);
    painter.strokePath(m_exhaustHeader, QPen(color(chromeMid), 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(m_exhaustHeader, QPen(color(white, 0.55), 0.45, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    turned(painter, {61, 47.4}, -2.2, [&] {
        roundedRect(painter, {60.5, 45, 40, 4.8}, 2.4,
                    verticalGradient(45, 49.8, {{0, color(chromeMid)}, {0.22, color(white)},
                                                {0.5, color(chromeMid)}, {1, color(chromeDark)}}));
        roundedRect(painter, {99.6, 46.2, 3.6, 2.2}, 0.8, color(chromeDark));
    });

    strokeArc(painter, m_front, 13.5, 212, 122, color(body), 1.9); // front mudguard
    line(painter, 16, 42, 20.8, 29.6, color(chrome), 2);            // fork
    line(painter, 16.3, 40, 20.4, 29.8, color(white, 0.6), 0.45);
    line(painter, 20.8, 29.6, 26.6, 15.2, color(rubber), 2.7); // steering column

    painter.fillPath(m_tank, verticalGradient(13, 28, {{0, color(bodyLight)}, {0.42, color(body)}, {1, color(bodyDark)}}));
    line(painter, 33.5, 15.9, 47.5, 15.1, color(white, 0.42), 0.7);
    oval(painter, {42, 19.6, 9.5, 5.2}, color(rubber, 0.92));
    roundedRect(painter, {55, 18.6, 37.5, 3.6}, 1.6, color(body)); // frame rail

    painter.fillPath(m_seat, verticalGradient(12.4, 19.2, {{0, color(seatLight)}, {0.45, color(seat)}, {1, color(seat)}}));
    line(painter, 56.5, 18.5, 90, 18, color(seatLight), 0.4);

    painter.fillPath(m_sideCover, verticalGradient(23, 37, {{0, color(body)}, {1, color(bodyDark)}}));
    oval(painter, {63.6, 28.1, 1.8, 1.8}, color(chrome));

    painter.fillPath(m_headlightShell, color(rubber));
    line(painter, 20.1, 10.6, 20.1, 19.8, color(chrome), 1.3);
    oval(painter, {17.4, 11, 3.2, 8.4}, color(headlight));

    outlinedOval(painter, {23.2, 7.6, 4, 4}, color(rubber), color(chromeMid), 0.4); // dial
    line(painter, 27.4, 13.4, 30.4, 7.6, color(chromeMid), 1.3);                      // stem
    line(painter, 31.2, 7.2, 33.4, 1.6, color(chromeMid), 0.55);                      // mirror stalk
    outlinedOval(painter, {31.5, -1.8, 4.4, 3.5}, color(engineDark), color(chromeMid), 0.4);
    line(painter, 29.6, 7.3, 34.4, 6.9, color(boot), 2.3); // grip
}

void SplashMoped::drawRider(QPainter &painter) const
{
    using namespace SplashPalette;
    const QColor cyan = color(AppColor::cyan().light.rgb);
    const QColor volt = color(AppColor::volt().light.rgb);

    line(painter, 67.5, 12.2, 52.5, 20, color(trousers), 7.6); // thigh
    line(painter, 52.5, 20.5, 57, 43.6, color(trousers), 5.4); // shin
    painter.fillPath(m_boot, color(boot));
    line(painter, 66.5, 8.5, 56, -8, color(jacket), 10.5); // torso
    QColor stripe = cyan;
    stripe.setAlphaF(0.55f);
    line(painter, 71.2, 5.2, 60.8, -11.2, stripe, 0.55); // reflective stripes
    line(painter, 63.4, 6.8, 53.6, -8.6, volt, 0.9);
    line(painter, 56.5, -7.5, 46, 3.8, color(jacketLight), 4.8); // upper arm
    line(painter, 46, 3.8, 34.6, 6.9, color(jacketLight), 3.9);  // forearm
    oval(painter, {31.2, 4.8, 4.4, 4.4}, color(boot));           // glove
    oval(painter, {51.4, -13.2, 5.6, 5.6}, color(jacket));       // neck

    QRadialGradient shell(QPointF(49.6, -18.4), 9.5);
    shell.setStops(gradientStops({{0, color(white)}, {0.5, color(helmet)}, {1, color(helmetShade)}}));
    oval(painter, {45.2, -21.9, 12.2, 12.2}, shell);
    strokeArc(painter, {51.3, -15.8}, 4.6, 205, 125, volt, 1); // helmet stripe
    painter.fillPath(m_visor, color(visor));
    QColor glint = cyan;
    glint.setAlphaF(0.85f);
    line(painter, 46.4, -16.6, 47.1, -13.4, glint, 0.5);
}
