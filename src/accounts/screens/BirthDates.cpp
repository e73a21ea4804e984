/*
 * Does the date arithmetic for the profile forms; these functions hold no state.
 */
#include "BirthDates.h"

#include <QLocale>

namespace BirthDates {

namespace {
constexpr qint64 msPerDay = 86'400'000;
} // namespace

QDateTime defaultFor(qint64 nowMs)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // A day missing in the target year moves back: 29 February 2024 gives 28 February 2006.
    const QDateTime earlier = now.addYears(-18);
    return earlier.isValid() ? earlier : now;
}

qint64 epochDayOf(const QDateTime &instant)
{
    // Integer division in C++ truncates toward zero, which is the rule for instants before 1970.
    return instant.toMSecsSinceEpoch() / msPerDay;
}

QDateTime withDay(const QDateTime &instant, int year, int month, int day)
{
    const QDate date(year, month, day);
    // The invalid result makes NewProfileForm::setBirthDate keep its old date.
    if (!date.isValid())
        return {};
    QDateTime moved = instant;
    moved.setDate(date);
    return moved;
}

QString displayText(const QDateTime &instant, const QString &languageCode)
{
    if (languageCode == QLatin1String("de"))
        return instant.date().toString(QStringLiteral("dd.MM.yyyy"));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(instant.date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace BirthDates
