/*
 * Converts the appearance choice between its enum, its stored text and the style it forces, and
 * works out the style in force. currentInterfaceStyle() asks the stored choice first and the
 * device second.
 */
#include "AppearanceSetting.h"

#include "Platform.h"
#include "device/Settings.h"
#include "device/SystemAppearance.h"
#include "text/FeatureText.h"

#include <array>

namespace {

// Indexed by the enum's value, so the order must match system, light, dark.
constexpr std::array<const char *, 3> names{"system", "light", "dark"};

} // namespace

std::optional<AppearanceSetting> AppearanceSetting::fromRawValue(const QString &rawValue)
{
    for (const AppearanceSetting setting : allCases()) {
        // The comparison is case-sensitive: "dark" matches, "Dark" gives none. A case left out of
        // allCases() would not be found either.
        if (rawValue == QLatin1String(names[setting]))
            return setting;
    }
    return std::nullopt;
}

QList<AppearanceSetting> AppearanceSetting::allCases()
{
    return {system, light, dark};
}

AppearanceSetting AppearanceSetting::current()
{
    const std::optional<QString> stored = Platform::current().settings().text(QLatin1String(settingKey));
    if (!stored)
        return system;
    // An unrecognised stored text falls back to following the device and is left in the settings
    // as it is.
    return fromRawValue(*stored).value_or(system);
}

QString AppearanceSetting::rawValue() const
{
    return QLatin1String(names[m_value]);
}

QString AppearanceSetting::label() const
{
    switch (m_value) {
    case system:
        return featureText(QStringLiteral("System"), QStringLiteral("System"));
    case light:
        return featureText(QStringLiteral("Hell"), QStringLiteral("Light"));
    case dark:
        return featureText(QStringLiteral("Dunkel"), QStringLiteral("Dark"));
    }
    // Each enumerator returns above; a new one needs its own case here and in preferredStyle(), or
    // this point is reached with undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<InterfaceStyle> AppearanceSetting::preferredStyle() const
{
    switch (m_value) {
    case system:
        return std::nullopt;
    case light:
        return InterfaceStyle::Light;
    case dark:
        return InterfaceStyle::Dark;
    }
    Q_UNREACHABLE();
}

InterfaceStyle currentInterfaceStyle()
{
    if (const auto forced = AppearanceSetting::current().preferredStyle())
        return *forced;
    return Platform::current().appearance().isDark() ? InterfaceStyle::Dark : InterfaceStyle::Light;
}
