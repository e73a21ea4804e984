/*
 * Computes the pitch piecewise from progress, with eased pieces that meet at 0 so the moped never
 * jumps.
 */
#include "SplashTimeline.h"

#include <algorithm>
#include <cmath>

double SplashTimeline::pitchDegrees(double p)
{
    if (p < 0.36) {
        const double s = std::clamp(p / 0.36, 0.0, 1.0);
        const double e = std::clamp(p / 0.1, 0.0, 1.0);
        return 1.4 * std::pow(1 - s, 3) * e * e * (3 - 2 * e);
    }
    if (p < 0.7)
        return 0;
    // p = 0.755 gives x = 0.5 and −1.8°; from p = 0.81 the tilt holds at −3.6°.
    const double x = std::clamp((p - 0.7) / 0.11, 0.0, 1.0);
    return -3.6 * x * x * (3 - 2 * x);
}
