#pragma once

// The moped's state in one frame of the launch scene.
struct SplashMopedPose
{
    // The moped's centre on screen.
    double centerX = 0;
    // Road travelled so far in points; turns the wheels, bobs the body, moves the dust.
    double distance = 0;
    // Normalised speed 0…1; blurs the spokes, stretches the tail-light trail, drifts the smoke.
    double speed = 0;
    double pitchDegrees = 0;
    // Seconds into the animation; drives the smoke puffs and the flicker of the dust.
    double time = 0;
};
