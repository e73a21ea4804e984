#pragma once

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <initializer_list>
#include <utility>

// Drawing helpers shared by the layers of the launch scene. Gradient stops are (location, colour);
// a "clear" stop is the neighbouring colour at opacity 0, so fading to clear never darkens.
namespace SplashPaint {

using Stops = std::initializer_list<std::pair<double, QColor>>;

QGradientStops gradientStops(Stops stops);
QLinearGradient verticalGradient(double fromY, double toY, Stops stops);
QLinearGradient horizontalGradient(double fromX, double toX, Stops stops);
// A conic gradient whose locations run clockwise on screen from the 3 o'clock direction, the way
// the scene's pictures are described; Qt's own conical gradient runs the other way.
QConicalGradient clockwiseConicGradient(QPointF centre, Stops stops);

void fillDisc(QPainter &painter, QPointF centre, double radius, const QBrush &brush);
// A disc filled with a radial gradient of the disc's own radius.
void fillGlow(QPainter &painter, QPointF centre, double radius, Stops stops);
void strokeLine(QPainter &painter, QPointF from, QPointF to, const QBrush &brush, double width,
                Qt::PenCapStyle cap = Qt::RoundCap);
// A polyline through the points of a circle at start + i·sweep/n degrees (clockwise on screen),
// n being a quarter of the sweep but at least 2: round caps, as the scene's arcs are drawn.
void strokeArc(QPainter &painter, QPointF centre, double radius, double startDegrees, double sweepDegrees,
               const QColor &color, double width);

// Additive ("plus-lighter") blending while in scope.
class Additive
{
public:
    explicit Additive(QPainter &painter);
    ~Additive();
    Additive(const Additive &) = delete;
    Additive &operator=(const Additive &) = delete;

private:
    QPainter &m_painter;
    QPainter::CompositionMode m_previous;
};

// Draws `content` into an offscreen layer covering `bounds` (in the painter's current coordinates),
// keeps of it only what `mask` covers, weighted by the mask's opacity, and lays the result over the
// canvas at `opacity`. Both callbacks draw in the painter's current coordinates.
void drawMaskedLayer(QPainter &painter, const QRectF &bounds, double opacity,
                     const std::function<void(QPainter &)> &content,
                     const std::function<void(QPainter &)> &mask);

} // namespace SplashPaint
