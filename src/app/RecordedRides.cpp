#include "RecordedRides.h"

#include "AppPlatform.h"

#include "engine/RideSafetyMonitor.h"
#include "sensors/KeptPosition.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"

#include <QDir>
#include <QObject>

namespace {

constexpr qint64 motionBehindTrackMs = 500;

// The device's last position in the data folder.
const QString keptPositionFile = QStringLiteral("position.json");

} // namespace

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
        // The recording's own times move to now, so its samples are fresh to the detector. The fall
        // detector ignores an impact older than the latest fix, and a recorded impact may fall on
        // the very second of a recorded fix: the two timers deliver them in either order, a
        // millisecond apart. Half a second behind the track, the motion keeps its place between
        // the fixes of a one-second track whichever timer runs first.
        if (!samples.samples.isEmpty())
            motion->replayFromNow(samples, motionBehindTrackMs);
    });
}

std::unique_ptr<KeptPosition> restWhereTheDeviceWas(FakeLocationService &location, const QString &dataDir,
                                                    Clock &clock, const LocationTrack::Point &start)
{
    const QString path = QDir(dataDir).filePath(keptPositionFile);
    QString error;
    const std::optional<LocationTrack::Point> kept = KeptPosition::load(path, &error);
    if (!error.isEmpty())
        qWarning("The device's last position cannot be read (%s); it rests at the recording's first point.",
                 qPrintable(error));
    location.answerRequestsWithCurrentPosition(kept.value_or(start));
    auto keeper = std::make_unique<KeptPosition>(path, clock);
    QObject::connect(&location, &FakeLocationService::positionMoved, keeper.get(), &KeptPosition::keep);
    return keeper;
}
