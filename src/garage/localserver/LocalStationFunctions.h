#pragma once

#include "places/StationDirectory.h"

#include <QList>

class DocumentDatabase;
class LocalFunctions;

// The embedded backend's "getMobilityStations": for a signed-in rider at "latitude"/"longitude",
// the stations of `stations` of the kind the rider's active vehicle needs (fuel for mopeds and
// Simsons, charging otherwise and without a vehicle) within 25 km, nearest first, at most 30, with
// their prices or connectors. `database` is the one underneath the client rules.
void registerLocalStationFunctions(LocalFunctions &functions, DocumentDatabase &database,
                                   QList<StationEntry> stations);
