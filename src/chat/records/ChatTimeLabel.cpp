#include "ChatTimeLabel.h"

#include "Platform.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QLocale>

QString chatTimeLabel(qint64 epochMillis, qint64 nowMs)
{
    if (epochMillis < 1)
        return {};
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(epochMillis, Qt::LocalTime);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime);
    const QDate today = now.date();
    if (moment.date() == today)
        return german.toString(moment, QStringLiteral("HH:mm"));
    if (moment.date() == today.addDays(-1))
        return QStringLiteral("Gestern");
    // Whole days elapsed, as a calendar counts them: the day count of the dates, less one when the
    // time of day has not come round yet.
    qint64 days = moment.date().daysTo(today);
    if (days > 0 && moment.addDays(days) > now)
        --days;
    if (days <= 6)
        return german.toString(moment, QStringLiteral("ddd"));
    return german.toString(moment, QStringLiteral("dd.MM.yy"));
}

QString chatTimeLabel(qint64 epochMillis)
{
    return chatTimeLabel(epochMillis, Platform::current().clock().nowMs());
}
