#pragma once

#include <QVariantMap>

// What the rest of the safety engine learns from a fresh safety status: the offline relay whether
// the rider may send an alert offline, the ride monitor whether fall detection is on. Only ever
// called with a status of the rider signed in now.
void handOffSafetyStatus(const QVariantMap &status);

// The rider switched fall detection off: the ride monitor stops detecting at once and forgets any
// half-detected fall.
void switchOffFallDetection();
