/*
 * Decides whether a fill stands out by comparing relative luminances, computed from linearised
 * sRGB channels after blending the fill over its background.
 */
#include "ControlEdge.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    // The weights add up to 1, so white gives 1 and black 0; their contrast is 1.05 / 0.05 = 21.
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

} // namespace

double ControlEdge::contrast(const QColor &fill, const QColor &behind)
{
    // What the eye sees of a translucent fill is the fill laid over what lies behind it.
    const double alpha = fill.alphaF();
    const auto over = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    const double shown = luminance(over(fill.redF(), behind.redF()), over(fill.greenF(), behind.greenF()),
                                   over(fill.blueF(), behind.blueF()));
    const double base = luminance(behind.redF(), behind.greenF(), behind.blueF());
    // Putting the lighter one on top keeps the ratio at 1 or more, whichever colour is darker.
    return (std::max(shown, base) + 0.05) / (std::min(shown, base) + 0.05);
}

bool ControlEdge::needed(const QColor &fill, const QColor &behind)
{
    return contrast(fill, behind) < minimumContrast;
}

#include "moc_ControlEdge.cpp"
