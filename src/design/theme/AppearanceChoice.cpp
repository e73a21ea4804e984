/*
 * Gives QML the rider's appearance choice as raw texts, translating them to and from
 * AppearanceSetting. It holds no copy: current() reads the stored setting each time, and choose()
 * writes through ThemeSettings, whose appearanceChanged is forwarded as currentChanged.
 */
#include "AppearanceChoice.h"

#include "AppearanceSetting.h"
#include "ThemeSettings.h"

AppearanceChoice::AppearanceChoice(QObject *parent) : QObject(parent)
{
    connect(&ThemeSettings::current(), &ThemeSettings::appearanceChanged, this, &AppearanceChoice::currentChanged);
}

QString AppearanceChoice::current() const
{
    return AppearanceSetting::current().rawValue();
}

QStringList AppearanceChoice::allCases()
{
    QStringList names;
    for (const AppearanceSetting setting : AppearanceSetting::allCases())
        names.append(setting.rawValue());
    return names;
}

bool AppearanceChoice::choose(const QString &rawValue)
{
    const auto setting = AppearanceSetting::fromRawValue(rawValue);
    if (!setting)
        return false;
    // currentChanged is not emitted here; it arrives through the constructor's connection.
    ThemeSettings::current().setAppearance(*setting);
    return true;
}

QString AppearanceChoice::label(const QString &rawValue) const
{
    const auto setting = AppearanceSetting::fromRawValue(rawValue);
    return setting ? setting->label() : QString();
}

#include "moc_AppearanceChoice.cpp"
