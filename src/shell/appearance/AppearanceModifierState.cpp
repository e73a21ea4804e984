/*
 * Exposes the stored appearance and palette to QML without keeping a copy. Each getter reads the
 * device settings afresh, and the constructor only forwards change signals so that bindings know
 * when to read again.
 */
#include "AppearanceModifierState.h"

#include "theme/AppearanceSetting.h"
#include "theme/QMPalette.h"
#include "theme/ThemeSettings.h"

#include "Platform.h"
#include "device/Settings.h"
#include "device/SystemAppearance.h"

AppearanceModifierState::AppearanceModifierState(QObject *parent) : QObject(parent)
{
    ThemeSettings &settings = ThemeSettings::current();
    // One stored choice feeds several properties: the raw text and the forced scheme share the
    // first signal, the effective darkness has its own.
    connect(&settings, &ThemeSettings::appearanceChanged, this, [this] {
        Q_EMIT rawChanged();
        Q_EMIT darkChanged();
    });
    connect(&settings, &ThemeSettings::paletteChanged, this, &AppearanceModifierState::paletteChanged);
    // The device's own switch can change the effective darkness while the stored choice stays the
    // same, so only that signal is sent.
    connect(&Platform::current().appearance(), &SystemAppearance::changed, this, &AppearanceModifierState::darkChanged);
}

QString AppearanceModifierState::raw() const
{
    return Platform::current()
        .settings()
        .text(QLatin1String(AppearanceSetting::settingKey))
        .value_or(AppearanceSetting(AppearanceSetting::system).rawValue());
}

QString AppearanceModifierState::palette() const
{
    return Platform::current().settings().text(QLatin1String(QMPalette::settingKey)).value_or(QStringLiteral("nightfall"));
}

QString AppearanceModifierState::colorScheme() const
{
    const std::optional<AppearanceSetting> setting = AppearanceSetting::fromRawValue(raw());
    // Text that is no valid choice and a choice without a preferred style both end as an empty
    // optional.
    const std::optional<InterfaceStyle> style = setting ? setting->preferredStyle() : std::nullopt;
    if (!style)
        return QString();
    return *style == InterfaceStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

bool AppearanceModifierState::dark() const
{
    return currentInterfaceStyle() == InterfaceStyle::Dark;
}

#include "moc_AppearanceModifierState.cpp"
