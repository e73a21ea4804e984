// Recorded rides that the replay tool and the tests read as position fixes.

#include "FuzzInput.h"
#include "sensors/LocationTrack.h"
#include "sensors/RecordingFormat.h"

#include <cmath>

// Parses the input as a recorded ride and checks each fix of a track that reads; a
// RecordingFormatError is an accepted answer too.
QUILLMERE_FUZZ_TARGET(location_track)
{
    try {
        const LocationTrack track = LocationTrack::parse(fuzzBytes(data, size));
        FUZZ_EXPECT(!track.points.isEmpty());
        qint64 last = 0;
        for (const LocationTrack::Point &point : track.points) {
            // Starting from 0 rules out a negative first offset; equal neighbours pass.
            FUZZ_EXPECT(point.offsetMs >= last && point.offsetMs <= qint64(recording::maxSeconds * 1000));
            // A NaN coordinate fails these comparisons as well.
            FUZZ_EXPECT(std::abs(point.latitude) <= 90 && std::abs(point.longitude) <= 180);
            FUZZ_EXPECT(point.course < 360);
            last = point.offsetMs;
        }
    } catch (const RecordingFormatError &) {
    }
    return 0;
}
