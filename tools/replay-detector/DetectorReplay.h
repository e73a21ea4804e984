#pragma once

#include "sensors/LocationTrack.h"
#include "sensors/MotionRecording.h"

#include <QString>
#include <QTextStream>

// Plays a recorded motion file and a recorded track through a fresh detector in time order, the
// way the ride monitor feeds it during a ride with fall detection on, and writes one line a second
// with what the detector sees and decides.
//
// Both recordings start at replay time 0: the motion samples are moved so that the first lies at
// 0, and a track point lies at its offset. The detector runs on an uptime of `startUptime` plus the
// replay time, as on a phone that has been on for a while.
struct DetectorReplaySummary
{
    int seconds = 0;
    int falls = 0;
    // The first second in which ride recognition answered true; -1 when it never did.
    int rideRecognisedAt = -1;
};

DetectorReplaySummary replayDetector(const MotionRecording &motion, const LocationTrack &track, double learnedAverage,
                                     QTextStream &out, double startUptime = 1000);
