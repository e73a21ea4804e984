#pragma once

#include <optional>

// Fall detection and automatic ride recognition. A plain value: it is fed position fixes and motion
// samples and answers whether a ride is recognised and whether a fall happened. It owns no timer,
// sends and stores nothing; copying it copies its whole state and a fresh value resets it.
//
// Every time is in seconds on the monotonic uptime clock (the clock that stamps motion samples);
// speeds in m/s, accuracies in metres, accelerations in g (a phone at rest reads 1.0), angles in
// degrees. Every operation runs in constant time without allocating.
class RideRecognition
{
public:
    // A unit vector in the phone's own axes.
    struct Vector
    {
        double x = 0;
        double y = 0;
        double z = 0;
        friend bool operator==(const Vector &, const Vector &) = default;
    };

    // The live values shown by the live detection check and the fall test.
    struct Diagnostics
    {
        double currentG = 1.0;
        double sessionPeakG = 0;
        bool impactDetected = false;
        double impactPeakG = 0;
        bool stoppedAfterImpact = false;
        double stillSeconds = 0;
        // Absent when no orientation change was measured.
        std::optional<double> orientationChangeDegrees;
        bool alreadyReported = false;
        friend bool operator==(const Diagnostics &, const Diagnostics &) = default;
    };

    // Fixes with a worse accuracy radius are not accepted.
    static constexpr double fixAccuracyBound = 30;
    // Faster than this counts as travelling: travel run, travel ready, dismissal of an impact.
    static constexpr double travelSpeed = 3;
    // A longer gap between accepted fixes restarts the travel run; travel ready needs a fix this fresh.
    static constexpr double travelRunGap = 10;
    static constexpr double travelDuration = 20;
    // Slower than this counts as stopped after an impact.
    static constexpr double stopSpeed = 2;
    static constexpr double stopWindow = 6;
    // The learned speed band: a factor range around the learned average, clamped to absolute bounds.
    static constexpr double learnedBandLow = 0.6;
    static constexpr double learnedBandHigh = 1.4;
    static constexpr double learnedBandMinimumSpeed = 2;
    static constexpr double learnedBandMaximumSpeed = 55;
    // Below this learned average nothing matches.
    static constexpr double learnedAverageMinimum = 1;
    // A matching fix needs a g change within this window and a motion sample at most this old.
    static constexpr double vibrationWindow = 30;
    static constexpr double motionFreshness = 2;
    static constexpr double plausibleGLow = 0.5;
    static constexpr double plausibleGHigh = 2;
    static constexpr double recognitionDuration = 180;
    // A recognition run survives fixes that do not match for this long after the last match.
    static constexpr double recognitionGap = 20;
    // |g - 1| below this is calm; a change of g above this marks vibration.
    static constexpr double calmBand = 0.12;
    static constexpr double gChange = 0.12;
    static constexpr double freeFallG = 0.4;
    static constexpr double freeFallWindow = 3;
    static constexpr double impactG = 3.5;
    static constexpr double impactAfterFreeFallG = 3;
    static constexpr double rearmTime = 120;
    static constexpr double impactLifetime = 60;
    // A longer gap between motion samples restarts stillness; a fall also needs motion this fresh.
    static constexpr double motionGap = 2;
    static constexpr double stillness = 30;
    static constexpr double orientationChange = 30;
    static constexpr double hardImpactG = 6;

    // A position fix: `speed` and `accuracy` are negative when the location service has none;
    // `learnedAverage` is 0 when the rider has no learned rides. True while the rider has been moving
    // like their learned rides for at least the recognition duration.
    bool fix(double at, double speed, double accuracy, double learnedAverage);

    // A motion sample: its own time stamp, the magnitude of the total acceleration and that
    // acceleration divided by the magnitude.
    void motion(double at, double g, double ux, double uy, double uz);

    // Asked periodically with the current uptime; true exactly once per detected fall.
    bool possibleFall(double at);
    // The rider called off the alert of the last reported fall: it no longer counts as reported,
    // while the re-arm time after it still holds off the next impact.
    void withdrawReport() { m_reported = false; }

    Diagnostics diagnostics(double at) const;

    // The last fix is fresh and the rider has been faster than the travel speed long enough.
    bool travelReady(double at) const;

    // The state, read-only. An absent optional means the event has not happened (or was cleared).
    std::optional<double> movementSince() const { return m_movementSince; }
    std::optional<double> travelSince() const { return m_travelSince; }
    double recentMotion() const { return m_recentMotion; }
    double lastMotion() const { return m_lastMotion; }
    double previousG() const { return m_previousG; }
    double latestG() const { return m_latestG; }
    std::optional<double> freeFall() const { return m_freeFall; }
    std::optional<double> impact() const { return m_impact; }
    std::optional<double> stillSince() const { return m_stillSince; }
    double lastSpeed() const { return m_lastSpeed; }
    double lastSpeedAt() const { return m_lastSpeedAt; }
    bool stoppedAfterImpact() const { return m_stoppedAfterImpact; }
    bool reported() const { return m_reported; }
    std::optional<double> reportedAt() const { return m_reportedAt; }
    std::optional<Vector> calm() const { return m_calm; }
    std::optional<Vector> before() const { return m_before; }
    std::optional<double> maxOrientation() const { return m_maxOrientation; }
    double impactPeak() const { return m_impactPeak; }
    double lastMatch() const { return m_lastMatch; }
    double sessionPeak() const { return m_sessionPeak; }
    double reportedImpactPeak() const { return m_reportedImpactPeak; }
    std::optional<double> reportedOrientation() const { return m_reportedOrientation; }

private:
    bool matchesLearnedMovement(double at, double speed, double learnedAverage) const;
    bool meetsImpactCriterion(double at, double g) const;
    void registerImpact(double at, double g);
    void endImpact();

    std::optional<double> m_movementSince;
    std::optional<double> m_travelSince;
    double m_recentMotion = 0;
    double m_lastMotion = 0;
    double m_previousG = 1.0;
    double m_latestG = 1.0;
    std::optional<double> m_freeFall;
    std::optional<double> m_impact;
    std::optional<double> m_stillSince;
    double m_lastSpeed = 0;
    double m_lastSpeedAt = 0;
    bool m_stoppedAfterImpact = false;
    bool m_reported = false;
    std::optional<double> m_reportedAt;
    std::optional<Vector> m_calm;
    std::optional<Vector> m_before;
    std::optional<double> m_maxOrientation;
    double m_impactPeak = 0;
    double m_lastMatch = 0;
    double m_sessionPeak = 0;
    double m_reportedImpactPeak = 0;
    std::optional<double> m_reportedOrientation;
};
