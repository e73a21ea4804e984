/*
 * Resolves the colour tokens of AppColor to plain QColor values for QML. A getter builds its token
 * afresh, and resolve() picks the light or dark value by style(), which is either the style forced
 * at construction or the appearance in force. No colour is cached, so a change of palette or
 * appearance needs nothing but tokensChanged, on which bindings read the getters again. The
 * constructor ties that one signal to the three sources that can alter a result.
 */
#include "AppColorTokens.h"

#include "AppColor.h"
#include "AppearanceSetting.h"
#include "ThemeSettings.h"

#include "Platform.h"
#include "device/SystemAppearance.h"

AppColorTokens::AppColorTokens(QObject *parent) : QObject(parent)
{
    // Both the stored palette and the stored appearance are announced by this one shared object.
    // As every property notifies through tokensChanged, a change of either makes bindings read all
    // tokens again, fixed ones included.
    ThemeSettings &settings = ThemeSettings::current();
    connect(&settings, &ThemeSettings::paletteChanged, this, &AppColorTokens::tokensChanged);
    connect(&settings, &ThemeSettings::appearanceChanged, this, &AppColorTokens::tokensChanged);
    // Needed while the rider follows the device. When a style is forced the signal is still passed
    // on, and bindings then read the same colours as before.
    connect(&Platform::current().appearance(), &SystemAppearance::changed, this, &AppColorTokens::tokensChanged);
}

// Delegates first, so a forced style keeps the same three connections; the palette still matters
// to it. A delegating constructor cannot initialise members itself, which is why the style is
// assigned in the body.
AppColorTokens::AppColorTokens(InterfaceStyle style, QObject *parent) : AppColorTokens(parent)
{
    m_forcedStyle = style;
}

InterfaceStyle AppColorTokens::style() const
{
    // Unspecified stands for "not forced" and is replaced here, so callers get Light or Dark. With
    // the rider's choice "light" on a dark device, textPrimary() resolves to 0x111320 here but to
    // 0xF4F5FA in the dark subclass.
    return m_forcedStyle == InterfaceStyle::Unspecified ? currentInterfaceStyle() : m_forcedStyle;
}

QColor AppColorTokens::resolve(const DynamicColor &color) const
{
    return color.color(style());
}

bool AppColorTokens::dark() const
{
    return style() == InterfaceStyle::Dark;
}

QString AppColorTokens::paletteName() const
{
    return QMPalette::current().rawValue();
}

QColor AppColorTokens::heart() const { return resolve(AppColor::heart()); }
QColor AppColorTokens::signal() const { return resolve(AppColor::signal()); }
QColor AppColorTokens::error() const { return resolve(AppColor::error()); }
QColor AppColorTokens::volt() const { return resolve(AppColor::volt()); }
QColor AppColorTokens::cyan() const { return resolve(AppColor::cyan()); }
QColor AppColorTokens::verifiedGreen() const { return resolve(AppColor::verifiedGreen()); }
QColor AppColorTokens::onVerifiedGreen() const { return resolve(AppColor::onVerifiedGreen()); }
QColor AppColorTokens::gold() const { return resolve(AppColor::gold()); }
QColor AppColorTokens::onGold() const { return resolve(AppColor::onGold()); }
QColor AppColorTokens::orange() const { return resolve(AppColor::orange()); }
QColor AppColorTokens::warning() const { return resolve(AppColor::warning()); }
QColor AppColorTokens::warningText() const { return resolve(AppColor::warningText()); }
QColor AppColorTokens::errorText() const { return resolve(AppColor::errorText()); }
QColor AppColorTokens::errorFill() const { return resolve(AppColor::errorFill()); }
QColor AppColorTokens::signalFill() const { return resolve(AppColor::signalFill()); }
QColor AppColorTokens::heartFill() const { return resolve(AppColor::heartFill()); }
QColor AppColorTokens::onMedia() const { return resolve(AppColor::onMedia()); }

QColor AppColorTokens::background() const { return resolve(AppColor::background()); }
QColor AppColorTokens::textPrimary() const { return resolve(AppColor::textPrimary()); }
QColor AppColorTokens::textSecondary() const { return resolve(AppColor::textSecondary()); }
QColor AppColorTokens::separator() const { return resolve(AppColor::separator()); }
QColor AppColorTokens::glassBorder() const { return resolve(AppColor::glassBorder()); }
QColor AppColorTokens::controlEdge() const { return resolve(AppColor::controlEdge()); }
QColor AppColorTokens::barLabel() const { return resolve(AppColor::barLabel()); }

// Called without an argument, these take QMPalette::current() as the default, evaluated at each
// read, so a newly stored palette shows at the next read. onAccent() takes no palette and varies
// with the appearance alone.
QColor AppColorTokens::accent() const { return resolve(AppColor::accent()); }
QColor AppColorTokens::brand() const { return resolve(AppColor::brand()); }
QColor AppColorTokens::onBrand() const { return resolve(AppColor::onBrand()); }
QColor AppColorTokens::onAccent() const { return resolve(AppColor::onAccent()); }
QColor AppColorTokens::surfaceMuted() const { return resolve(AppColor::surfaceMuted()); }
QColor AppColorTokens::card() const { return resolve(AppColor::card()); }
QColor AppColorTokens::glassFill() const { return resolve(AppColor::glassFill()); }
QColor AppColorTokens::barFill() const { return resolve(AppColor::barFill()); }
QColor AppColorTokens::brandSoft() const { return resolve(AppColor::brandSoft()); }

// The gradient is built whole and one end taken from it. Its direction is not passed on, so
// whoever draws the two ends has to lay them out to match AppColor.
QColor AppColorTokens::brandGradientStart() const { return resolve(AppColor::brandGradient().from); }
QColor AppColorTokens::brandGradientEnd() const { return resolve(AppColor::brandGradient().to); }
QColor AppColorTokens::heroGradientStart() const { return resolve(AppColor::heroGradient().from); }
QColor AppColorTokens::heroGradientEnd() const { return resolve(AppColor::heroGradient().to); }
QColor AppColorTokens::signalGradientStart() const { return resolve(AppColor::signalGradient().from); }
QColor AppColorTokens::signalGradientEnd() const { return resolve(AppColor::signalGradient().to); }

DarkAppColorTokens::DarkAppColorTokens(QObject *parent) : AppColorTokens(InterfaceStyle::Dark, parent) {}

#include "moc_AppColorTokens.cpp"
