/*
 * Works out scale, limits and placement for the crop, all from baseScale() times the zoom.
 * clamped() and photoRect() share that scale, so a shift limited by the one keeps the square
 * covered when placed by the other. render() uses the same placement, enlarged to the output's
 * pixels.
 */
#include "AvatarCropGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace AvatarCropGeometry {

namespace {

// Negative or undefined limits count as 0.
double shiftLimit(double shown, double crop)
{
    // Half the overhang is the room on each side: 400 shown over a crop of 300 gives 50. Never
    // negative, as std::clamp needs its lower bound no higher than its upper.
    const double limit = (shown - crop) / 2;
    return std::isfinite(limit) && limit > 0 ? limit : 0.0;
}

double clampedComponent(double value, double limit)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, -limit, limit);
}

} // namespace

double cropSide(QSizeF area)
{
    // An area of 390 × 844 gives min(390, 684) - 32 = 358.
    const double side = std::min(area.width(), area.height() - 160) - 32;
    return std::isfinite(side) ? std::max(side, 1.0) : 1.0;
}

double baseScale(QSizeF photo, double crop)
{
    // A 4000 × 3000 photo and a crop of 300 give 0.1, so 400 × 300 is shown. The floor of 1 avoids
    // dividing by zero for an empty photo.
    return crop / std::max(std::min(photo.width(), photo.height()), 1.0);
}

double boundedZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return minZoom;
    return std::clamp(zoom, minZoom, maxZoom);
}

QPointF clamped(QPointF offset, QSizeF photo, double zoom, double crop)
{
    const double scale = baseScale(photo, crop) * zoom;
    return QPointF(clampedComponent(offset.x(), shiftLimit(photo.width() * scale, crop)),
                   clampedComponent(offset.y(), shiftLimit(photo.height() * scale, crop)));
}

QRectF photoRect(QSizeF photo, double zoom, QPointF offset, double crop)
{
    const double scale = baseScale(photo, crop) * zoom;
    const QSizeF shown(photo.width() * scale, photo.height() * scale);
    return QRectF(QPointF((crop - shown.width()) / 2 + offset.x(), (crop - shown.height()) / 2 + offset.y()), shown);
}

QImage render(const QImage &photo, double zoom, QPointF offset, double crop)
{
    QImage canvas(outputSide, outputSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (photo.isNull())
        return canvas;
    // Pixels per point: a crop of 400 gives 2. What falls outside the canvas is cut off by the
    // painter.
    const double k = outputSide / crop;
    const QRectF shown = photoRect(photo.deviceIndependentSize(), zoom, offset, crop);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(shown.x() * k, shown.y() * k, shown.width() * k, shown.height() * k), photo);
    return canvas;
}

} // namespace AvatarCropGeometry
