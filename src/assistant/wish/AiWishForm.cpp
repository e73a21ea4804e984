/*
 * Turns the assistant status into limits the form can use, and texts and times into what it counts
 * and shows. The functions keep no state of their own.
 */
#include "AiWishForm.h"

#include "client/AiRecords.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/Graphemes.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace AiWishForm {

Limits limits(const std::optional<AiStatus> &status)
{
    if (!status)
        return {};
    // Clamps before narrowing to int: -3 becomes 0, and 3000000000 becomes 2147483647 instead of
    // wrapping.
    const auto count = [](qint64 value) { return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())); };
    Limits limits;
    limits.minChars = count(status->wishMinChars);
    if (status->wishMaxChars > 0)
        limits.maxChars = count(status->wishMaxChars);
    limits.maxImages = count(status->wishMaxImages);
    return limits;
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

int characterCount(const QString &text)
{
    return Graphemes::count(text);
}

QString mediumDate(std::optional<double> epochMs)
{
    // The checks come before the cast below, because converting NaN, infinity or a value outside
    // qint64 is undefined.
    if (!epochMs || !std::isfinite(*epochMs) || *epochMs <= 0 || *epochMs >= 8.64e15)
        return {};
    const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(*epochMs)).toLocalTime().date();
    if (Platform::current().locale().isGerman())
        return QLocale(QLocale::German).toString(date, QStringLiteral("dd.MM.yyyy"));
    return QLocale(QLocale::English).toString(date, QStringLiteral("MMM d, yyyy"));
}

} // namespace AiWishForm
