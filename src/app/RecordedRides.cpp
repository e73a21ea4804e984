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
        if (!samples.samples.isEmpty()) {
            // The recording's own times move to now, so its samples are fresh to the detector.
            const double now = double(Platform::current().clock().uptimeMs()) / 1000.0;
            motion->replay(samples.shiftedTo(now + 0.001));
        }
    });
}
