/*
 * Writes the look settings as text through one helper that compares before it stores, so a signal
 * goes out just when the stored text differs.
 */
#include "ThemeSettings.h"

#include "Platform.h"
#include "device/Settings.h"

namespace {

// Stores `value` under `key`; true when the stored text changed.
bool storeText(const char *key, const QString &value)
{
    Settings &settings = Platform::current().settings();
    const QString name = QLatin1String(key);
    // With nothing stored, text() is an empty optional and equals no value, so choosing nightfall
    // on a fresh device is stored and announced.
    if (settings.text(name) == value)
        return false;
    settings.setValue(name, value);
    return true;
}

} // namespace

ThemeSettings &ThemeSettings::current()
{
    return Platform::current().shared<ThemeSettings>();
}

void ThemeSettings::setPalette(QMPalette palette)
{
    if (storeText(QMPalette::settingKey, palette.rawValue()))
        Q_EMIT paletteChanged();
}

void ThemeSettings::setAppearance(AppearanceSetting setting)
{
    if (storeText(AppearanceSetting::settingKey, setting.rawValue()))
        Q_EMIT appearanceChanged();
}

#include "moc_ThemeSettings.cpp"
