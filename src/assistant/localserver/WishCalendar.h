#pragma once

#include <QString>
#include <QtGlobal>

// The calendar week of the weekly suggestion on the server's clock: ISO weeks (Monday to Sunday) in
// the backend's own time zone, Europe/Berlin (UTC where the zone data is missing), so that a week
// turns at midnight between Sunday and Monday where the riders live.
namespace WishCalendar {

// The week that holds `nowMs` (milliseconds since 1970) as "2026-W51"; the ISO week-numbering year,
// so the last days of December may belong to week 1 of the next year.
QString weekKey(qint64 nowMs);
// Milliseconds since 1970 of the Monday 00:00 that starts the week after the one holding `nowMs`.
qint64 nextWeekStartMs(qint64 nowMs);

} // namespace WishCalendar
