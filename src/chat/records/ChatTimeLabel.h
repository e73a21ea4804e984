#pragma once

#include <QString>

// The short time of chat rows and bubbles, German on every device: "" below 1, "HH:mm" today,
// "Gestern" yesterday, the abbreviated weekday up to six days back (and for later days), the date
// "dd.MM.yy" beyond. Days follow the device's time zone; `nowMs` is the clock's time.
QString chatTimeLabel(qint64 epochMillis, qint64 nowMs);
// As above at the platform clock's time.
QString chatTimeLabel(qint64 epochMillis);
