#pragma once

#include <QDateTime>
#include <QString>

// The birth date a new rider profile asks for: its default, its latest allowed value and the whole
// day number the backend stores.
namespace BirthDates {

// `nowMs` minus 18 calendar years in the device's calendar and time zone; `nowMs` itself when that
// date cannot be formed.
QDateTime defaultFor(qint64 nowMs);

// Whole days since 1970-01-01 00:00 UTC of the instant, truncated toward zero: the UTC instant
// counts, not the calendar day the device shows, and half a day before 1970 is day 0.
qint64 epochDayOf(const QDateTime &instant);

// `instant` moved to the calendar day `year`-`month`-`day`, keeping its time of day; invalid when
// that day does not exist.
QDateTime withDay(const QDateTime &instant, int year, int month, int day);

// The date as the device language writes it ("14.12.2008", "Dec 14, 2008").
QString displayText(const QDateTime &instant, const QString &languageCode);

} // namespace BirthDates
