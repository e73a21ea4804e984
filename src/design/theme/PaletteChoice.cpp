/*
 * Hands the palette choice to QML as plain names and colours. Reads ask QMPalette at call time, so
 * nothing is cached here. Writes go through ThemeSettings, whose paletteChanged comes back as
 * currentChanged, so bindings also follow a change made elsewhere.
 */
#include "PaletteChoice.h"

#include "QMPalette.h"
#include "ThemeSettings.h"

#include <QColor>

PaletteChoice::PaletteChoice(QObject *parent) : QObject(parent)
{
    connect(&ThemeSettings::current(), &ThemeSettings::paletteChanged, this, &PaletteChoice::currentChanged);
}

QString PaletteChoice::current() const
{
    return QMPalette::current().rawValue();
}

QStringList PaletteChoice::allCases()
{
    QStringList names;
    for (const QMPalette palette : QMPalette::allCases())
        names.append(palette.rawValue());
    return names;
}

bool PaletteChoice::choose(const QString &rawValue)
{
    const auto palette = QMPalette::fromRawValue(rawValue);
    if (!palette)
        return false;
    ThemeSettings::current().setPalette(*palette);
    // True also when this palette was already stored, in which case setPalette emits nothing.
    return true;
}

QVariantList PaletteChoice::swatches(const QString &rawValue) const
{
    const auto palette = QMPalette::fromRawValue(rawValue);
    if (!palette)
        return {};
    QVariantList colors;
    for (const ColorValue &swatch : palette->swatches())
        colors.append(QVariant::fromValue(swatch.toColor()));
    return colors;
}

#include "moc_PaletteChoice.cpp"
