#pragma once

#include "sensors/LocationFix.h"

#include <QVariantMap>

// The requests of "shareFriendLocation": the start of a live share of `minutes` whole minutes from
// one fix, and a fresh position for a share that runs (the location record alone).
QVariantMap liveShareStart(const LocationFix &fix, int minutes);
QVariantMap liveShareUpdate(const LocationFix &fix);
