/*
 * Fixes build a travel run, which must be ready before a motion sample can open an impact. Later
 * fixes then show whether the rider stopped, while calm samples build up stillness and measure how
 * far the phone has turned. possibleFall() joins this evidence and closes the impact when it
 * reports, so it has to be polled while the impact is pending. Ride recognition runs beside this
 * in fix() and needs recent motion to match. Both inputs share one clock, and neither stream may
 * go back in time.
 */
#include "RideRecognition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool isCalm(double g)
{
    return std::abs(g - 1.0) < RideRecognition::calmBand;
}

} // namespace

// With a run since 100 and a last fix of 5 m/s at 118, this is true at 120 but false after 128
// unless a newer fix arrives. A time before the last fix gives false.
bool RideRecognition::travelReady(double at) const
{
    return m_travelSince && at - *m_travelSince >= travelDuration && m_lastSpeed > travelSpeed
        && at - m_lastSpeedAt >= 0 && at - m_lastSpeedAt <= travelRunGap;
}

bool RideRecognition::fix(double at, double speed, double accuracy, double learnedAverage)
{
    if (!std::isfinite(at)) {
        m_movementSince.reset();
        return false;
    }

    const bool later = at > m_lastSpeedAt;
    const bool accepted = later && std::isfinite(speed) && speed >= 0 && std::isfinite(accuracy)
        && accuracy >= 0 && accuracy <= fixAccuracyBound;
    if (!accepted) {
        // An unusable reading keeps a run alive for a while, as a short gap in matching fixes would;
        // a fix that is not later than the last accepted one means the source went back: start over.
        if (!(m_movementSince && at - m_lastMatch <= recognitionGap && later))
            m_movementSince.reset();
        return false;
    }
    if (speed == 0)
        speed = 0; // a negative zero is stored as zero

    if (speed > travelSpeed) {
        if (!m_travelSince || at - m_lastSpeedAt > travelRunGap || m_lastSpeed <= travelSpeed)
            m_travelSince = at;
    } else {
        m_travelSince.reset();
    }
    m_lastSpeed = speed;
    m_lastSpeedAt = at;

    // For an impact at 100, a fix of 1 m/s at 105 marks the stop. At 107 the impact is dropped if
    // no stop was seen or the speed exceeds 3 m/s; after a stop, walking at 2.5 m/s keeps it.
    if (m_impact && *m_impact <= at) {
        const double elapsed = at - *m_impact;
        if (elapsed <= stopWindow && speed < stopSpeed)
            m_stoppedAfterImpact = true;
        else if (elapsed > stopWindow && (speed > travelSpeed || !m_stoppedAfterImpact))
            endImpact();
    }

    if (matchesLearnedMovement(at, speed, learnedAverage)) {
        m_lastMatch = at;
        if (!m_movementSince) {
            m_movementSince = at;
            return false;
        }
        return at - *m_movementSince >= recognitionDuration;
    }
    if (!(m_movementSince && at - m_lastMatch <= recognitionGap))
        m_movementSince.reset();
    return false;
}

bool RideRecognition::matchesLearnedMovement(double at, double speed, double learnedAverage) const
{
    if (!std::isfinite(learnedAverage) || learnedAverage < learnedAverageMinimum)
        return false;
    // A learned average of 5 m/s accepts 3 to 7 m/s; for 2 m/s the lower bound of 1.2 is raised to
    // 2 and the upper one is 2.8.
    const double lowest = std::max(learnedBandMinimumSpeed, learnedBandLow * learnedAverage);
    const double highest = std::min(learnedBandMaximumSpeed, learnedBandHigh * learnedAverage);
    const double sinceVibration = at - m_recentMotion;
    const double sinceMotion = at - m_lastMotion;
    return speed >= lowest && speed <= highest && sinceVibration >= 0 && sinceVibration <= vibrationWindow
        && sinceMotion >= 0 && sinceMotion <= motionFreshness && m_latestG >= plausibleGLow
        && m_latestG <= plausibleGHigh;
}

void RideRecognition::motion(double at, double g, double ux, double uy, double uz)
{
    if (!std::isfinite(at) || !(at > m_lastMotion) || !std::isfinite(g) || g < 0)
        return;

    // Unseen seconds cannot count as still, so this gap is measured before m_lastMotion moves on.
    if (at - m_lastMotion > motionGap)
        m_stillSince.reset();
    m_lastMotion = at;
    m_latestG = g;
    m_sessionPeak = std::max(m_sessionPeak, g);

    const bool validVector = std::isfinite(ux) && std::isfinite(uy) && std::isfinite(uz);
    const bool calmSample = isCalm(g);
    // The reference freezes while an impact is pending, or the phone's new resting position would
    // replace the one from before the fall.
    if (validVector && !m_impact && calmSample)
        m_calm = Vector{ux, uy, uz};

    if (std::abs(g - m_previousG) > gChange)
        m_recentMotion = at;
    m_previousG = g;

    if (g < freeFallG)
        m_freeFall = at;

    if (!m_impact) {
        if (!travelReady(at) || !meetsImpactCriterion(at, g))
            return;
        if (m_reportedAt && at - *m_reportedAt < rearmTime)
            return;
        registerImpact(at, g);
    } else {
        m_impactPeak = std::max(m_impactPeak, g);
    }

    if (at - *m_impact > impactLifetime) {
        endImpact();
        return;
    }
    if (!calmSample) {
        m_stillSince.reset();
        return;
    }
    if (!m_stillSince)
        m_stillSince = at;
    if (!validVector || !m_before)
        return;

    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN. A product of 0 means a turn of 90 degrees.
    const double dot = std::clamp(m_before->x * ux + m_before->y * uy + m_before->z * uz, -1.0, 1.0);
    const double degrees = std::acos(dot) * 180.0 / std::numbers::pi;
    m_maxOrientation = m_maxOrientation ? std::max(*m_maxOrientation, degrees) : degrees;
}

bool RideRecognition::meetsImpactCriterion(double at, double g) const
{
    if (g >= impactG)
        return true;
    return g >= impactAfterFreeFallG && m_freeFall && at - *m_freeFall >= 0 && at - *m_freeFall <= freeFallWindow;
}

void RideRecognition::registerImpact(double at, double g)
{
    m_impact = at;
    m_stillSince.reset();
    m_stoppedAfterImpact = false;
    m_reported = false;
    m_impactPeak = g;
    m_before = m_calm;
    m_maxOrientation.reset();
}

// The peak and the orientation values stay behind; registerImpact() overwrites them before the
// next impact uses them.
void RideRecognition::endImpact()
{
    m_impact.reset();
    m_stillSince.reset();
    m_stoppedAfterImpact = false;
}

bool RideRecognition::possibleFall(double at)
{
    if (!std::isfinite(at) || m_reported || !m_impact || !m_stoppedAfterImpact)
        return false;
    const double sinceImpact = at - *m_impact;
    if (sinceImpact < 0 || sinceImpact > impactLifetime)
        return false;
    if (!m_stillSince || at - *m_stillSince < stillness)
        return false;
    const double sinceMotion = at - m_lastMotion;
    if (sinceMotion < 0 || sinceMotion > motionGap)
        return false;
    const double sinceFix = at - m_lastSpeedAt;
    if (sinceFix < 0 || sinceFix > travelRunGap || !(m_lastSpeed < stopSpeed))
        return false;
    // Without a reference orientation or a measurement after the impact the check is waived: a
    // missing sensor value must never hide a fall.
    const bool orientationMeasured = m_before && m_maxOrientation;
    // A peak of 4 g with a turn of 10 degrees is rejected, while 4 g with 45 degrees or 7 g with
    // no turn passes.
    if (orientationMeasured && !(m_impactPeak >= hardImpactG || *m_maxOrientation >= orientationChange))
        return false;

    // Copied because diagnostics() shows these once the impact is closed below.
    m_reportedImpactPeak = m_impactPeak;
    m_reportedOrientation = orientationMeasured ? m_maxOrientation : std::nullopt;
    m_reported = true;
    m_reportedAt = at;
    m_impact.reset();
    m_stillSince.reset();
    return true;
}

RideRecognition::Diagnostics RideRecognition::diagnostics(double at) const
{
    Diagnostics result;
    result.currentG = m_latestG;
    result.sessionPeakG = m_sessionPeak;
    result.impactDetected = m_impact.has_value() || m_reported;
    result.stoppedAfterImpact = m_stoppedAfterImpact || m_reported;
    result.alreadyReported = m_reported;
    if (m_impact) {
        result.impactPeakG = m_impactPeak;
        result.stillSeconds = m_stillSince ? at - *m_stillSince : 0;
        result.orientationChangeDegrees = m_before ? m_maxOrientation : std::nullopt;
    } else {
        result.impactPeakG = m_reportedImpactPeak;
        // The report cleared m_stillSince, so the threshold it had to reach is shown instead of a
        // running time.
        result.stillSeconds = m_reported ? stillness : 0;
        result.orientationChangeDegrees = m_reportedOrientation;
    }
    return result;
}
