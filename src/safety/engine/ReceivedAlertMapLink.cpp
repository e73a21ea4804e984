/*
 * Turns a shared position into a maps link: coordinates are read strictly from the record,
 * range-checked and put into an https address; a failure at any step gives an empty URL.
 */
#include "ReceivedAlertMapLink.h"

#include "Platform.h"
#include "device/Settings.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

// Only real numbers: a flag or a text that looks like a number is no coordinate.
std::optional<double> coordinate(const QVariantMap &location, const QString &key)
{
    const QVariant value = location.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN has to stop here: it compares false with every bound, so the range check in
        // receivedAlertMapLink would let it through.
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

QString shortest(double number)
{
    // QString::number ignores the user's locale, so 52.5 never becomes "52,5", whose comma would
    // read as the separator between coordinates.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString configuredMapsHost()
{
    const auto host = Platform::current().settings().text(mapsHostSettingKey);
    // A setting of blanks alone counts as unset.
    return host && !host->trimmed().isEmpty() ? host->trimmed() : defaultMapsHost;
}

QUrl receivedAlertMapLink(const QVariantMap &location, const QString &host)
{
    const std::optional<double> latitude = coordinate(location, QStringLiteral("latitude"));
    const std::optional<double> longitude = coordinate(location, QStringLiteral("longitude"));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return {};
    // StrictMode turns a malformed host into an invalid URL instead of silently correcting it.
    const QUrl url(QStringLiteral("https://%1/?ll=%2,%3").arg(host, shortest(*latitude), shortest(*longitude)),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}
