/*
 * Turns epoch milliseconds into local date and time text, in German when the device language is
 * German and in English otherwise. Both formatters take their locale from one helper, so date and
 * time agree in language.
 */
#include "PartnersDates.h"

#include "Platform.h"
#include "device/DeviceLocale.h"

#include <QDateTime>
#include <QLocale>

namespace {

QLocale deviceLocale()
{
    return QLocale(Platform::current().locale().isGerman() ? QLocale::German : QLocale::English);
}

} // namespace

namespace PartnersDates {

QString numericDateTime(qint64 epochMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime();
    const QLocale locale = deviceLocale();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString abbreviatedDateTime(qint64 epochMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime();
    const QLocale locale = deviceLocale();
    // Only the date pattern depends on this flag, since German puts the day first; the month name
    // and the time follow the locale.
    const bool german = locale.language() == QLocale::German;
    return locale.toString(local.date(), german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"))
        + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace PartnersDates
