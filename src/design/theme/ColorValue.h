#pragma once

#include <QColor>
#include <QtGlobal>

// Which appearance a colour is drawn for. A view that has not been told (unspecified) draws the
// light values, as a phone does before any preference applies.
enum class InterfaceStyle { Unspecified, Light, Dark };

// One sRGB colour as 0xRRGGBB with an opacity between 0 and 1.
struct ColorValue
{
    quint32 rgb = 0;
    double opacity = 1.0;

    QColor toColor() const;
    friend constexpr bool operator==(const ColorValue &, const ColorValue &) = default;
};

// A colour with one value for the light and one for the dark appearance; a fixed colour has the
// same value in both.
struct DynamicColor
{
    ColorValue light;
    ColorValue dark;

    constexpr ColorValue value(InterfaceStyle style) const { return style == InterfaceStyle::Dark ? dark : light; }
    QColor color(InterfaceStyle style) const { return value(style).toColor(); }
    friend constexpr bool operator==(const DynamicColor &, const DynamicColor &) = default;
};

enum class GradientDirection { LeadingToTrailing, TopToBottom };

// A linear gradient of two colours spread evenly along `direction`.
struct LinearGradient
{
    DynamicColor from;
    DynamicColor to;
    GradientDirection direction = GradientDirection::LeadingToTrailing;

    friend constexpr bool operator==(const LinearGradient &, const LinearGradient &) = default;
};
