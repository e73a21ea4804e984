#include "RecordedRides.h"

#include "AppPlatform.h"

#include "engine/RideSafetyMonitor.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"

#include <QObject>

void replayRecordingDuringRides(const AppPlatform &platform, QObject *context)
{
    FakeLocationService *location = platform.recordedLocation;
    FakeMotionService *motion = platform.recordedMotion;
    if (!location || !motion)
        return;
    const LocationTrack track = platform.track;
    const MotionRecording samples = platform.motion;
    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    QObject::connect(&monitor, &RideSafetyMonitor::rideActiveChanged, context, [&monitor, location, motion, track, samples] {
        if (!monitor.rideActive()) {
            location->stopReplay();
            motion->stopReplay();
            return;
        }
        if (!track.points.isEmpty())
            location->replay(track);
        // The recording's own times move to now, so its samples are fresh to the detector; it starts
        // after the track, so no sample is older than the track's first fix.
        if (!samples.samples.isEmpty())
            motion->replayFromNow(samples);
    });
}
