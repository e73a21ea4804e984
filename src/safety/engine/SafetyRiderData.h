#pragma once

#include <QString>

// Deletes what the safety engine keeps on this device about the rider `riderId`: the ride log, the
// cached safety status, the note of a ride that ran when the app ended and the rider's own alert
// kept for a restart. The account deletion calls it once the server has deleted the account.
void forgetSafetyDataOf(const QString &riderId);
