#pragma once

#include "ColorValue.h"
#include "QMPalette.h"

// The colour vocabulary of the app. Fixed tokens are the same in both appearances; the others hold
// a light and a dark value that a view resolves for its appearance (see currentInterfaceStyle()).
// Palette-dependent tokens are built anew at every call from the palette in force, so a change of
// the stored palette shows in the next call; pass a palette to build them for another one.
namespace AppColor {

// A colour from two 0xRRGGBB values and their opacities, following the appearance.
constexpr DynamicColor dynamic(quint32 light, quint32 dark, double lightAlpha = 1.0, double darkAlpha = 1.0)
{
    return {{light, lightAlpha}, {dark, darkAlpha}};
}

constexpr DynamicColor fixed(quint32 rgb, double alpha = 1.0)
{
    return dynamic(rgb, rgb, alpha, alpha);
}

// Fixed tokens.
constexpr DynamicColor heart() { return fixed(0xFF4F8B); }
constexpr DynamicColor signal() { return fixed(0xFF5C6C); }
constexpr DynamicColor error() { return signal(); }
constexpr DynamicColor volt() { return fixed(0xC6FF3D); }
constexpr DynamicColor cyan() { return fixed(0x35E6E0); }
constexpr DynamicColor verifiedGreen() { return fixed(0x35D6A0); }
constexpr DynamicColor onVerifiedGreen() { return fixed(0x07080B); }
constexpr DynamicColor gold() { return fixed(0xFFD25A); }
constexpr DynamicColor onGold() { return fixed(0x2B1700); }
constexpr DynamicColor orange() { return fixed(0xFF8A1F); }
constexpr DynamicColor warning() { return fixed(0xFFB84D); }
// Warning text: the warning colour itself reads only at about 1.6:1 on the light backgrounds, so
// the light appearance writes it in a darker shade of the same hue (4.5:1 and more on background,
// card and muted surface); fills and symbols keep warning().
constexpr DynamicColor warningText() { return dynamic(0x9A5B00, 0xFFB84D); }
// Error and destructive text: the error colour reads at only 2.6 to 3.0:1 on the light backgrounds,
// so the light appearance writes it in a deeper shade of its hue (4.5:1 and more on background, card,
// muted surface and the error colour's own faint tint); fills and symbols keep error().
constexpr DynamicColor errorText() { return dynamic(0xBE1E35, 0xFF5C6C); }
// Under the white text of error toasts: heart() would leave white at about 2.8:1, so a deeper
// shade of its hue, translucent as the information toast's black is.
constexpr DynamicColor errorFill() { return fixed(0xC2185B, 0.9); }
// Under white text and symbols on the alarm colour (the danger buttons of the safety screens):
// white on signal() reads at only 3.0:1, so a deeper shade of its hue that keeps 5.6:1.
constexpr DynamicColor signalFill() { return fixed(0xC8233A); }
// Under white text on the heart colour (the chat's unread count): white on heart() reads at only
// 3.1:1, so a deeper shade of its hue that keeps 4.9:1.
constexpr DynamicColor heartFill() { return fixed(0xD81B60); }
// Text and symbols drawn over photos and video.
constexpr DynamicColor onMedia() { return fixed(0xFFFFFF); }

// Appearance-dependent tokens that do not follow the palette.
constexpr DynamicColor background() { return dynamic(0xF5F6FA, 0x07080B); }
constexpr DynamicColor textPrimary() { return dynamic(0x111320, 0xF4F5FA); }
constexpr DynamicColor textSecondary() { return dynamic(0x586075, 0x9AA0AC); }
constexpr DynamicColor separator() { return dynamic(0x111320, 0xFFFFFF, 0.09, 0.07); }
constexpr DynamicColor glassBorder() { return dynamic(0x111320, 0xFFFFFF, 0.08, 0.10); }
// The outline and knob of a control that is off (a switch): the separator's hairline reads at only
// 1.3:1 on a light card, so a grey that reads at 3:1 and more against the background, the card and
// the muted surface of every palette, in both appearances.
constexpr DynamicColor controlEdge() { return dynamic(0x767D90, 0x80879A); }
// The tab bar's small labels of the tabs not chosen: at 10 points the strokes of textSecondary() never
// reach their full colour and read at only 4.1:1 on the light glass, so the light appearance draws
// them in a deeper grey (9.3:1 as a colour, 4.5:1 and more as drawn); the dark one keeps textSecondary().
constexpr DynamicColor barLabel() { return dynamic(0x404759, 0x9AA0AC); }
// Text and symbols drawn on the accent: every palette's accent is deep in the light appearance, where
// white reads on it at 5.4:1 and more (the dark on-brand colours of the light palettes, meant for
// their light gradients, read at under 3.3:1), and light in the dark one, where a near-black does.
constexpr DynamicColor onAccent() { return dynamic(0xFFFFFF, 0x07080B); }

// Palette-dependent tokens.
// The app's tint and that of every control without a colour of its own.
DynamicColor accent(QMPalette palette = QMPalette::current());
// The same colour as accent(), under the name the screens that call it "the palette accent" use.
DynamicColor paletteAccent(QMPalette palette = QMPalette::current());
// The palette's first brand colour, in both appearances.
DynamicColor brand(QMPalette palette = QMPalette::current());
// Text and symbols drawn on the brand gradient.
DynamicColor onBrand(QMPalette palette = QMPalette::current());
// Fill of fields, chips, secondary and disabled buttons and placeholders.
DynamicColor surfaceMuted(QMPalette palette = QMPalette::current());
// The same colour as surfaceMuted(), under its other name.
DynamicColor surface(QMPalette palette = QMPalette::current());
// Fill of cards and list rows.
DynamicColor card(QMPalette palette = QMPalette::current());
// Under the frosted material of glass surfaces and chat bubbles.
DynamicColor glassFill(QMPalette palette = QMPalette::current());
// Fill of the chat input and information bars.
DynamicColor barFill(QMPalette palette = QMPalette::current());
// The pill behind the selected tab's symbol.
DynamicColor brandSoft(QMPalette palette = QMPalette::current());

// Gradients.
LinearGradient brandGradient(QMPalette palette = QMPalette::current());
LinearGradient heroGradient(QMPalette palette = QMPalette::current());
// The SOS button's face, which carries its white "SOS" and its "Hold" in white at 85 %: the signal
// colour's hue, deep enough from top to bottom that the fainter "Hold" still reads at 4.5:1 (4.6:1 at
// the top); the coral of signal() itself (2.5 to 3.0:1 under white) stays for the glow around it.
constexpr LinearGradient signalGradient()
{
    return {fixed(0xC0263E), fixed(0xA81C32), GradientDirection::TopToBottom};
}

} // namespace AppColor
