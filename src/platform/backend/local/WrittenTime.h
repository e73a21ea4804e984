#pragma once

#include <QVariant>

// When a post, comment or message was made is written by the client, from the phone's clock, and
// lists sort by it: one dated ahead would stay on top of every list that shows the newest first, one
// dated far back on top of those that show the oldest first (a post's comments). The backend's rules
// take such a time only near the backend's own clock.
namespace writtentime {

// How far a written time may lie from the backend's clock, either way.
inline constexpr qint64 slackMs = 5 * 60 * 1000;

// `value` is a whole number of milliseconds since 1970 within slackMs of `nowMs`.
bool isNearNow(const QVariant &value, qint64 nowMs);

} // namespace writtentime
