/*
 * Turns an RGB value and its opacity, clamped to 0 to 1, into a QColor.
 */
#include "ColorValue.h"

QColor ColorValue::toColor() const
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
    return color;
}
