/*
 * Reads the stored palette text directly from the device settings, but writes through
 * ThemeSettings, whose change signal is passed on as rawChanged.
 */
#include "PalettePickerModel.h"

#include "theme/QMPalette.h"
#include "theme/ThemeSettings.h"

#include "Platform.h"
#include "device/Settings.h"

PalettePickerModel::PalettePickerModel(QObject *parent) : QObject(parent)
{
    connect(&ThemeSettings::current(), &ThemeSettings::paletteChanged, this, &PalettePickerModel::rawChanged);
}

QString PalettePickerModel::raw() const
{
    // Nothing is cached here, so each read after rawChanged fetches the setting anew.
    return Platform::current()
        .settings()
        .text(QLatin1String(QMPalette::settingKey))
        .value_or(QMPalette(QMPalette::nightfall).rawValue());
}

void PalettePickerModel::choose(const QString &rawValue)
{
    if (const auto palette = QMPalette::fromRawValue(rawValue))
        ThemeSettings::current().setPalette(*palette);
}

#include "moc_PalettePickerModel.cpp"
