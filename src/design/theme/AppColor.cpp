/*
 * Builds the colour tokens and gradients that depend on the palette. Each function takes the
 * palette by value and pairs a light with a dark value through dynamic() or fixed(), leaving the
 * choice between them to whoever resolves the result. For the neutral surfaces the palette
 * supplies just the dark value, so switching palettes leaves their light appearance unchanged.
 */
#include "AppColor.h"

namespace AppColor {

DynamicColor accent(QMPalette palette)
{
    return dynamic(palette.colors().accentLight, palette.colors().accentDark);
}

DynamicColor paletteAccent(QMPalette palette)
{
    return accent(palette);
}

DynamicColor brand(QMPalette palette)
{
    return fixed(palette.colors().brandStart);
}

DynamicColor onBrand(QMPalette palette)
{
    return fixed(palette.colors().onBrand);
}

DynamicColor surfaceMuted(QMPalette palette)
{
    return dynamic(0xECEEF5, palette.colors().surfaceDark);
}

DynamicColor surface(QMPalette palette)
{
    return surfaceMuted(palette);
}

DynamicColor card(QMPalette palette)
{
    return dynamic(0xFFFFFF, palette.colors().cardDark);
}

DynamicColor glassFill(QMPalette palette)
{
    return dynamic(0xFFFFFF, palette.colors().surfaceDark, 0.72, 0.62);
}

DynamicColor barFill(QMPalette palette)
{
    return dynamic(0xFFFFFF, palette.colors().cardDark, 0.78, 0.72);
}

DynamicColor brandSoft(QMPalette palette)
{
    // One colour in both appearances; just the opacity differs, 14 % in light and 18 % in dark.
    return dynamic(palette.colors().brandStart, palette.colors().brandStart, 0.14, 0.18);
}

LinearGradient brandGradient(QMPalette palette)
{
    return {fixed(palette.colors().brandStart), fixed(palette.colors().brandEnd), GradientDirection::LeadingToTrailing};
}

LinearGradient heroGradient(QMPalette palette)
{
    // The lower end is the palette-independent background(), so the gradient runs out into the
    // screen behind it.
    return {dynamic(0xFFFFFF, palette.colors().surfaceDark), background(), GradientDirection::TopToBottom};
}

} // namespace AppColor
