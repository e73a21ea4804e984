#pragma once

#include <QColor>
#include <QRgb>

// Every colour of the launch scene, opaque sRGB. The scene is a night scene whatever palette or
// appearance the rider chose, so none of these follow the design system's choices.
namespace SplashPalette {

inline constexpr QRgb background = 0x07080B;
inline constexpr QRgb skyTop = 0x04050A;
inline constexpr QRgb skyMid = 0x080D1A;
inline constexpr QRgb skyHorizon = 0x10283A;
inline constexpr QRgb mountainFar = 0x0F1D31;
inline constexpr QRgb mountainRim = 0x2E5672;
inline constexpr QRgb hillNear = 0x070C15;
inline constexpr QRgb windowWarm = 0xFFD27A;
inline constexpr QRgb lampWarm = 0xFFC56B;
inline constexpr QRgb moon = 0xEAF2FF;
inline constexpr QRgb moonShade = 0xB9C7DD;
inline constexpr QRgb asphaltFar = 0x151C27;
inline constexpr QRgb asphaltNear = 0x0A0D13;
inline constexpr QRgb roadMarking = 0xE9EEF5;
inline constexpr QRgb postWhite = 0xDFE5EC;
inline constexpr QRgb lampPole = 0x232C3A;
inline constexpr QRgb jacket = 0x1D2740;
inline constexpr QRgb jacketLight = 0x33416A;
inline constexpr QRgb trousers = 0x131824;
inline constexpr QRgb boot = 0x090B0F;
inline constexpr QRgb visor = 0x0B0F16;
inline constexpr QRgb body = 0xF07A1C;
inline constexpr QRgb bodyLight = 0xFFAA55;
inline constexpr QRgb bodyDark = 0x9A4208;
inline constexpr QRgb chrome = 0xE1E7EE;
inline constexpr QRgb chromeMid = 0xA9B2BE;
inline constexpr QRgb chromeDark = 0x596270;
inline constexpr QRgb tire = 0x111318;
inline constexpr QRgb tireEdge = 0x30353E;
inline constexpr QRgb wheelWell = 0x0A0C10;
inline constexpr QRgb seat = 0x17191E;
inline constexpr QRgb seatLight = 0x343944;
inline constexpr QRgb rubber = 0x1B1D22;
inline constexpr QRgb engine = 0x666E7B;
inline constexpr QRgb engineLight = 0x98A1AE;
inline constexpr QRgb engineDark = 0x31363F;
inline constexpr QRgb headlight = 0xFFF3B8;
inline constexpr QRgb flare = 0xDFFBFF;
inline constexpr QRgb tailLight = 0xFF3347;
inline constexpr QRgb smoke = 0xAEB9CC;
inline constexpr QRgb helmet = 0xF3F0E4;
inline constexpr QRgb helmetShade = 0xBDB9A8;
inline constexpr QRgb white = 0xFFFFFF;
inline constexpr QRgb black = 0x000000;

// `rgb` at `opacity`; an opacity of 0 is the scene's "clear" for a gradient stop next to `rgb`.
inline QColor color(QRgb rgb, double opacity = 1.0)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace SplashPalette
