#pragma once

// The choreography of the launch scene beyond the moped's path.
namespace SplashTimeline {

// The moped's pitch in degrees at progress p (positive turns it clockwise on screen about the
// rear wheel's contact point): the nose lifts a little as it brakes in, lies flat in the cruise
// and tips to −3.6° as it accelerates away.
double pitchDegrees(double p);

} // namespace SplashTimeline
