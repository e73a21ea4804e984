#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The geometry of the avatar crop, in points: a square of side `crop` over the photo of size
// `photo`, which at zoom 1 just covers it with its shorter side, is zoomed between 1 and 6 and is
// moved by `offset` (its centre from the square's) no further than it keeps covering the square.
namespace AvatarCropGeometry {

constexpr double minZoom = 1.0;
constexpr double maxZoom = 6.0;
// The side of the rendered avatar, in pixels.
constexpr int outputSide = 800;

// The square's side in a content area of `area`: room for the bars above and below and a margin,
// never less than 1.
double cropSide(QSizeF area);
// The photo's scale at zoom 1.
double baseScale(QSizeF photo, double crop);
// `zoom` held between minZoom and maxZoom (an undefined zoom counts as minZoom).
double boundedZoom(double zoom);
// `offset` with each component limited to the shift that keeps the square covered at `zoom`.
QPointF clamped(QPointF offset, QSizeF photo, double zoom, double crop);
// Where the photo lies in the square's coordinates.
QRectF photoRect(QSizeF photo, double zoom, QPointF offset, double crop);
// The visible square drawn onto an outputSide × outputSide image.
QImage render(const QImage &photo, double zoom, QPointF offset, double crop);

} // namespace AvatarCropGeometry
