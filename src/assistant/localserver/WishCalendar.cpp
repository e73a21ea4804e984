/*
 * Turns a moment into a calendar date in the backend's time zone and derives the week from that
 * date.
 */
#include "WishCalendar.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

QTimeZone wishTimeZone()
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    return berlin.isValid() ? berlin : QTimeZone::utc();
}

QDate wishDate(qint64 nowMs)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs, wishTimeZone()).date();
}

} // namespace

namespace WishCalendar {

QString weekKey(qint64 nowMs)
{
    int year = 0;
    const int week = wishDate(nowMs).weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

qint64 nextWeekStartMs(qint64 nowMs)
{
    const QDate today = wishDate(nowMs);
    // Lies 1 to 7 days ahead: a Monday (1) gives 7, a Sunday (7) gives 1.
    const QDate nextMonday = today.addDays(8 - today.dayOfWeek());
    // Built from the date, not by adding hours, so a clock change within the week does not shift
    // the midnight.
    return QDateTime(nextMonday, QTime(0, 0), wishTimeZone()).toMSecsSinceEpoch();
}

} // namespace WishCalendar
