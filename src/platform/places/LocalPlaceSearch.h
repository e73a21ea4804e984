#pragma once

#include "PlaceSearch.h"
#include "StationDirectory.h"

// The desktop's place search: the stations of the station file inside the region whose kind the
// query names in German or English ("Ladestation", "EV charging station", "Tankstelle", "petrol
// station", ...), or whose name contains the query; in the file's order.
class LocalPlaceSearch final : public PlaceSearch
{
public:
    explicit LocalPlaceSearch(QList<StationEntry> stations);

    QCoro::Task<QList<PlaceResult>> search(PlaceSearchRequest request, CancellationToken token) override;

private:
    QList<StationEntry> m_stations;
};
