#pragma once

// The layout of the launch scene in points, derived from the canvas size so the scene fits any
// screen, and the moped's path across it. p is the animation's progress, 0…1.
struct SplashMetrics
{
    double w = 0;
    double h = 0;
    // The smaller of 0.62·h and w: what the scene's sizes scale with.
    double base = 0;
    // The scene unit; the moped model is 104 units long and spans 0.66 of `base`.
    double u = 0;
    // Where the wheels touch the road.
    double groundY = 0;
    // The far edge of the road, which serves as the horizon.
    double roadFarY = 0;
    double roadNearY = 0;
    double wordmarkCenterY = 0;
    // The moped's centre at the start, off screen to the right.
    double enterFromX = 0;
    double cruiseFromX = 0;
    double cruiseToX = 0;
    // The moped's centre at the end, off screen to the left.
    double exitToX = 0;

    static SplashMetrics forSize(double width, double height);

    // The moped's centre on screen: fast in and braking, a slow drift left, accelerating away.
    double mopedCenterX(double p) const;
    // Ground speed normalised to 0…1: high while entering, near 0 in the cruise, 1 at the exit.
    double speed(double p) const;
    // How far the world has moved to the right under the moped.
    double scroll(double p) const;
};
