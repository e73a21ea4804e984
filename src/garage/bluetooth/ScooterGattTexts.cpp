/*
 * Builds the display texts for device rows and characteristic rows as plain functions without
 * state; scooterCapabilitiesLine expects its last value as finished text and adds it unchanged.
 */
#include "ScooterGattTexts.h"

#include "text/FeatureText.h"

#include <QStringList>

QString scooterHexText(const QByteArray &value)
{
    // Cutting before the conversion bounds the work for any length: 70 bytes become 64 pairs, 191
    // characters with the spaces, and then the mark.
    const QByteArray shown = value.left(scooterShownValueBytes);
    QString text = QString::fromLatin1(shown.toHex(' ').toUpper());
    if (value.size() > shown.size())
        text += QStringLiteral(" \u2026");
    return text;
}

QString scooterDeviceLabel(const ScooterDevice &device)
{
    // A name that is present but empty would leave a blank row, so it falls through to the
    // identifier.
    if (device.name && !device.name->isEmpty())
        return *device.name;
    return device.id.toString(QUuid::WithoutBraces).toUpper();
}

QString scooterCapabilitiesLine(const ScooterCharacteristicInfo &info, const std::optional<QString> &lastValue)
{
    QStringList flags;
    if (info.canRead)
        flags.append(QStringLiteral("R"));
    if (info.canWrite)
        flags.append(QStringLiteral("W"));
    if (info.canNotify)
        flags.append(QStringLiteral("N"));
    QString line = featureText(QStringLiteral("Fähigkeiten: "), QStringLiteral("Capabilities: "));
    line += flags.isEmpty() ? QStringLiteral("\u2013") : flags.join(QStringLiteral("\u00B7"));
    if (lastValue) {
        line += QStringLiteral(" \u00B7 ") + featureText(QStringLiteral("Letzter Wert: "), QStringLiteral("Last value: "))
                + *lastValue;
    }
    return line;
}
