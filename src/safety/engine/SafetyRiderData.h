#pragma once

#include <QString>

// Deletes what the safety engine keeps on this device about the rider `riderId`: the ride log and the
// cached safety status. The account deletion calls it once the server has deleted the account.
void forgetSafetyDataOf(const QString &riderId);
