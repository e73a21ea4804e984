#include "SplashPaint.h"

#include <QImage>
#include <QPen>

#include <cmath>

namespace SplashPaint {

QGradientStops gradientStops(Stops stops)
{
    QGradientStops result;
    result.reserve(int(stops.size()));
    for (const auto &[location, color] : stops)
        result.append({location, color});
    return result;
}

QLinearGradient verticalGradient(double fromY, double toY, Stops stops)
{
    QLinearGradient gradient(0, fromY, 0, toY);
    gradient.setStops(gradientStops(stops));
    return gradient;
}

QLinearGradient horizontalGradient(double fromX, double toX, Stops stops)
{
    QLinearGradient gradient(fromX, 0, toX, 0);
    gradient.setStops(gradientStops(stops));
    return gradient;
}

QConicalGradient clockwiseConicGradient(QPointF centre, Stops stops)
{
    QGradientStops mirrored;
    mirrored.reserve(int(stops.size()));
    for (const auto &[location, color] : stops)
        mirrored.prepend({1 - location, color});
    QConicalGradient gradient(centre, 0);
    gradient.setStops(mirrored);
    return gradient;
}

void fillDisc(QPainter &painter, QPointF centre, double radius, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(centre, radius, radius);
}

void fillGlow(QPainter &painter, QPointF centre, double radius, Stops stops)
{
    QRadialGradient gradient(centre, radius);
    gradient.setStops(gradientStops(stops));
    fillDisc(painter, centre, radius, gradient);
}

void strokeLine(QPainter &painter, QPointF from, QPointF to, const QBrush &brush, double width, Qt::PenCapStyle cap)
{
    painter.setPen(QPen(brush, width, Qt::SolidLine, cap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(from, to);
}

void strokeArc(QPainter &painter, QPointF centre, double radius, double startDegrees, double sweepDegrees,
               const QColor &color, double width)
{
    int segments = int(std::floor(sweepDegrees / 4));
    if (segments < 3)
        segments = 2;
    QPolygonF points;
    points.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double angle = (startDegrees + i * sweepDegrees / segments) * M_PI / 180;
        points.append(centre + radius * QPointF(std::cos(angle), std::sin(angle)));
    }
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points);
}

Additive::Additive(QPainter &painter) : m_painter(painter), m_previous(painter.compositionMode())
{
    m_painter.setCompositionMode(QPainter::CompositionMode_Plus);
}

Additive::~Additive()
{
    m_painter.setCompositionMode(m_previous);
}

void drawMaskedLayer(QPainter &painter, const QRectF &bounds, double opacity,
                     const std::function<void(QPainter &)> &content, const std::function<void(QPainter &)> &mask)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    // An image counts its size in pixels; other devices count points.
    const double ratio = device->devType() == QInternal::Image ? 1.0 : device->devicePixelRatioF();
    const QRect canvas(0, 0, int(std::ceil(device->width() * ratio)), int(std::ceil(device->height() * ratio)));
    // The layer covers the bounds on the device in whole pixels, and no more than the canvas.
    const QTransform toDevice = painter.deviceTransform();
    const QRect pixels = toDevice.mapRect(bounds).toAlignedRect().intersected(canvas);
    if (pixels.isEmpty())
        return;

    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        content(layerPainter);
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask(layerPainter);
    }
    painter.save();
    // Undo whatever lies between the painter's coordinates and the device, so the layer lands on
    // the very pixels it was drawn for.
    const QTransform beyondWorld = painter.worldTransform().inverted() * toDevice;
    painter.setWorldTransform(beyondWorld.inverted());
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(pixels.topLeft()), layer);
    painter.restore();
}

} // namespace SplashPaint
