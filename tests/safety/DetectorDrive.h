#pragma once

#include "engine/RideRecognition.h"

#include <cmath>
#include <limits>
#include <numbers>

// A ride fed to a detector as a phone would feed it: a position fix every whole second and a
// motion sample every 0.25 s (binary fractions, so that every time difference is exact). The test
// sets what the streams carry between runs and adds single samples or fixes of its own in between.
struct DetectorDrive
{
    static constexpr double never = std::numeric_limits<double>::infinity();
    static constexpr double sampleStep = 0.25;

    RideRecognition detector;

    // Position fixes.
    double speed = 0;
    double accuracy = 5;
    double learnedAverage = 0;
    double fixesUntil = never;

    // Motion: calm samples of this g in this direction, or alternating with g + 0.2 when vibrating.
    double g = 1.0;
    bool vibrating = false;
    RideRecognition::Vector direction{0, 0, -1};
    double motionUntil = never;
    // Samples strictly inside this interval are left out (a gap in the motion data).
    double gapFrom = never;
    double gapTo = never;

    // The answer of the last fix.
    bool recognised = false;

    double nextFix = 1;
    double nextSample = sampleStep;
    long samples = 0;

    // Feeds both streams in time order up to and including `until`; a sample goes before a fix of
    // the same time.
    void runUntil(double until)
    {
        while (true) {
            const double at = std::min(nextSample, nextFix);
            if (at > until)
                return;
            if (nextSample == at) {
                if (at <= motionUntil && !(at > gapFrom && at < gapTo)) {
                    const double sampleG = vibrating && samples % 2 == 1 ? g + 0.2 : g;
                    detector.motion(at, sampleG, direction.x, direction.y, direction.z);
                    ++samples;
                }
                nextSample += sampleStep;
            }
            if (nextFix == at) {
                if (at <= fixesUntil)
                    recognised = detector.fix(at, speed, accuracy, learnedAverage);
                nextFix += 1;
            }
        }
    }

    // A unit vector `degrees` away from straight down (0, 0, -1).
    static RideRecognition::Vector tiltedBy(double degrees)
    {
        const double radians = degrees * std::numbers::pi / 180.0;
        return {std::sin(radians), 0, -std::cos(radians)};
    }

    // A unit vector whose dot product with straight down is exactly `cosine`.
    static RideRecognition::Vector withDownCosine(double cosine)
    {
        return {std::sqrt(1 - cosine * cosine), 0, -cosine};
    }
};
