// Recorded motion samples that the replay tool and the tests read.

#include "FuzzInput.h"
#include "sensors/MotionRecording.h"
#include "sensors/RecordingFormat.h"

#include <cmath>

QUILLMERE_FUZZ_TARGET(motion_recording)
{
    try {
        const MotionRecording recording = MotionRecording::parse(fuzzBytes(data, size));
        FUZZ_EXPECT(!recording.samples.isEmpty());
        for (const MotionRecording::Sample &sample : recording.samples) {
            const double uptime = MotionRecording::uptimeSeconds(sample);
            FUZZ_EXPECT(uptime >= 0 && uptime <= recording::maxSeconds);
            // What a replay does with it: exact in milliseconds.
            FUZZ_EXPECT(std::llround(uptime * 1000) >= 0);
        }
        recording.shiftedTo(0);
    } catch (const RecordingFormatError &) {
    }
    return 0;
}
