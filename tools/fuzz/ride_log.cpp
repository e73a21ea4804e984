// The ride log as the device settings keep it.

#include "FuzzInput.h"
#include "RideLog.h"

#include <algorithm>

QUILLMERE_FUZZ_TARGET(ride_log)
{
    const QList<RideRecord> records = RideLog::decode(fuzzText(data, size));
    // What was read is written back as text that reads as the same rides.
    const QList<RideRecord> again = RideLog::decode(RideLog::encode(records));
    FUZZ_EXPECT(again.size() == std::min(records.size(), RideLog::maximumRides));
    return 0;
}
