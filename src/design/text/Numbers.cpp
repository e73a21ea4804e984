/*
 * Formats with QString::number(), which writes a point in every locale, and puts in the German
 * comma as the last step.
 */
#include "Numbers.h"

#include "Platform.h"
#include "device/DeviceLocale.h"

namespace Numbers {

QString decimal(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (Platform::current().locale().isGerman())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString shortDecimal(double value, int maxDecimals)
{
    QString text = QString::number(value, 'f', maxDecimals);
    if (text.contains(QLatin1Char('.'))) {
        // Zeros are cut only behind a point, so 100 at no places stays "100", while "1.00" shrinks
        // to "1." and then "1".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // -0.001 at two places is written "-0.00" and arrives here as "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    if (Platform::current().locale().isGerman())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace Numbers
