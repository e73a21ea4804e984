#pragma once

#include "sensors/LocationTrack.h"

#include <QString>

#include <memory>

struct AppPlatform;
class Clock;
class FakeLocationService;
class KeptPosition;
class QObject;

// While a ride runs on the desktop, its position and motion come from the recording the app was
// started with: each ride replays the recording from its beginning, in real time, and a finished
// ride stops it. Nothing happens when the app runs on real sensors. `context` ends the link.
void replayRecordingDuringRides(const AppPlatform &platform, QObject *context);

// Outside a ride the desktop's recorded device rests where it was when the app last ended, as a
// phone reports where it is after a restart: at the position kept in `dataDir`, or at `start` (the
// recording's first point) before anything was kept or when what was kept cannot be read (a
// warning says so). From now on every move of the device is kept there again; the keeper must go
// before the platform's clock does.
std::unique_ptr<KeptPosition> restWhereTheDeviceWas(FakeLocationService &location, const QString &dataDir,
                                                    Clock &clock, const LocationTrack::Point &start);
