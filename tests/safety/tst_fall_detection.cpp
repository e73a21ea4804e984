/*
 * Pins the limits of the fall decision in RideRecognition, mostly with one row on each side of a
 * limit. A fall goes through stages: enough travel, a hit that is hard enough, a stop soon after
 * it, then 30 s of stillness with live sensors and either a turned phone or a very hard hit. Tests
 * of the first stages feed a detector directly; later ones start from riding() or fallen() and let
 * DetectorDrive run the streams. Times must rise, since a motion sample that is not later than the
 * last one is ignored. possibleFall() changes state when it answers yes, so the order of the
 * questions matters.
 */
#include "DetectorDrive.h"
#include "TestRunner.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Serves both as bad input and, in the data tables, as "leave this step out". It is recognised
// with std::isnan, because NaN is not equal even to itself.
constexpr double fallNotANumber = std::numeric_limits<double>::quiet_NaN();
// Lies between the drive's samples at 21 and 21.25, so the hit has a time of its own. It is also
// exact in binary, which keeps the sums at the limits exact.
constexpr double impactAt = 21.125;
// The first calm sample after the impact, where stillness begins.
constexpr double stillFrom = 21.25;

// Riding at 5 m/s from t = 1 with the phone lying calm and face up: travel ready from t = 21.
DetectorDrive riding()
{
    // The fixes run from 1 to 21, which makes exactly 20 s of travel, the least that lets a hit
    // count.
    DetectorDrive drive;
    drive.speed = 5;
    drive.runUntil(21);
    return drive;
}

// A hit of `peak` g while riding, then a stop within a second and the phone calm in `after`.
DetectorDrive fallen(double peak, RideRecognition::Vector after = DetectorDrive::tiltedBy(90))
{
    // Only sets the scene: nothing is fed after the hit until the caller runs the drive, so the
    // caller can still limit the streams. The next fix, at 22, then carries speed 0, which is a
    // stop 0.875 s after the impact.
    DetectorDrive drive = riding();
    drive.detector.motion(impactAt, peak, after.x, after.y, after.z);
    drive.speed = 0;
    drive.direction = after;
    return drive;
}

} // namespace

class FallDetectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshDetectorNeverReportsAFall()
    {
        RideRecognition detector;
        QCOMPARE(detector.diagnostics(2), RideRecognition::Diagnostics{});
        // 9 g is far above the impact threshold, so only the lack of travel can keep this hit from
        // counting.
        detector.motion(1, 9, 0, 0, -1);
        QVERIFY(!detector.impact());
        for (const double at : {0.0, 1.0, 45.0, 1e9})
            QVERIFY(!detector.possibleFall(at));
    }

    void impactNeedsTravel_data()
    {
        // Travel is counted from the first fast fix at 1, so a hit at 20.875 comes after 19.875 s
        // and one at 21 after 20 s. The last two rows have travelled long enough and test only the
        // age of the last fix: 31 - 21 = 10 s is allowed, 10.125 s is not. The 3 m/s row gets 40
        // fixes, so its refusal cannot come from too short a ride.
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("lastFix");
        QTest::addColumn<double>("hitAt");
        QTest::addColumn<bool>("registered");
        // Fixes every second from t = 1 to lastFix; a 4 g hit at hitAt.
        QTest::newRow("travelled 19.875 s") << 5.0 << 20.0 << 20.875 << false;
        QTest::newRow("travelled 20 s") << 5.0 << 21.0 << 21.0 << true;
        QTest::newRow("travelled 20.5 s") << 5.0 << 21.0 << 21.5 << true;
        QTest::newRow("3 m/s is no travel") << 3.0 << 40.0 << 40.0 << false;
        QTest::newRow("3.01 m/s is travel") << 3.01 << 21.0 << 21.0 << true;
        QTest::newRow("last fix 10 s old") << 5.0 << 21.0 << 31.0 << true;
        QTest::newRow("last fix 10.125 s old") << 5.0 << 21.0 << 31.125 << false;
    }

    void impactNeedsTravel()
    {
        QFETCH(double, speed);
        QFETCH(double, lastFix);
        QFETCH(double, hitAt);
        QFETCH(bool, registered);

        // No motion sample comes before the hit: an impact registers without a known resting
        // position of the phone.
        RideRecognition detector;
        for (double at = 1; at <= lastFix; ++at)
            detector.fix(at, speed, 5, 0);
        detector.motion(hitAt, 4, 0, 0, -1);
        QCOMPARE(detector.impact().has_value(), registered);
        QCOMPARE(detector.travelReady(hitAt), registered);
    }

    void travelRunRestartsAfterAGap_data()
    {
        // `gap` is the time after the fix at 10. With 10 s the next fix is at 20 and the run still
        // dates from 1; with 10.25 s it is at 20.25 and the run starts there.
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("travelSince");
        QTest::newRow("10 s keeps the run") << 10.0 << 1.0;
        QTest::newRow("10.25 s restarts it") << 10.25 << 20.25;
    }

    void travelRunRestartsAfterAGap()
    {
        QFETCH(double, gap);
        QFETCH(double, travelSince);

        RideRecognition detector;
        for (double at = 1; at <= 10; ++at)
            detector.fix(at, 5, 5, 0);
        detector.fix(10 + gap, 5, 5, 0);
        QCOMPARE(detector.travelSince(), std::optional<double>(travelSince));

        // A slow fix ends the run; the next fast one starts a new one.
        detector.fix(30, 3, 5, 0);
        QVERIFY(!detector.travelSince());
        detector.fix(31, 4, 5, 0);
        QCOMPARE(detector.travelSince(), std::optional<double>(31));
    }

    void impactThreshold_data()
    {
        // Without free fall a hit needs 3.5 g. A sample below 0.4 g at most 3 s earlier lowers
        // that to 3 g. Both thresholds and the 3 s are inclusive, but a sample of exactly 0.4 g is
        // not free fall.
        QTest::addColumn<double>("freeFallG");
        QTest::addColumn<double>("freeFallBefore");
        QTest::addColumn<double>("peak");
        QTest::addColumn<bool>("registered");
        // freeFallG NaN: no low sample before the hit.
        QTest::newRow("3.49 g") << fallNotANumber << 0.0 << 3.49 << false;
        QTest::newRow("3.5 g") << fallNotANumber << 0.0 << 3.5 << true;
        QTest::newRow("3.51 g") << fallNotANumber << 0.0 << 3.51 << true;
        QTest::newRow("2.99 g after free fall") << 0.3 << 1.0 << 2.99 << false;
        QTest::newRow("3 g after free fall") << 0.3 << 1.0 << 3.0 << true;
        QTest::newRow("3.2 g, free fall 3 s before") << 0.3 << 3.0 << 3.2 << true;
        QTest::newRow("3.2 g, free fall 3.125 s before") << 0.3 << 3.125 << 3.2 << false;
        QTest::newRow("3.2 g after 0.39 g") << 0.39 << 1.0 << 3.2 << true;
        QTest::newRow("3.2 g after 0.4 g") << 0.4 << 1.0 << 3.2 << false;
    }

    void impactThreshold()
    {
        QFETCH(double, freeFallG);
        QFETCH(double, freeFallBefore);
        QFETCH(double, peak);
        QFETCH(bool, registered);

        DetectorDrive drive = riding();
        // Late enough that even the earliest low sample, at 25.125 - 3.125 = 22, comes after the
        // drive's last one at 21 and is not ignored. The last fix is then 4.125 s old, so travel
        // still counts.
        const double hitAt = 25.125;
        if (!std::isnan(freeFallG))
            drive.detector.motion(hitAt - freeFallBefore, freeFallG, 0, 0, -1);
        drive.detector.motion(hitAt, peak, 0, 0, -1);
        QCOMPARE(drive.detector.impact().has_value(), registered);
        if (registered)
            QCOMPARE(drive.detector.impactPeak(), peak);
    }

    void stopAfterImpact_data()
    {
        // The times are seconds after the impact. A stop is a speed below 2 m/s within 6 s. The
        // row at 6.125 s is dismissed although the rider stands still, since the time for stopping
        // is over. Once stopped, the 6 s no longer matter: a fix at 7 s keeps the impact at 3 m/s
        // and ends it above that.
        QTest::addColumn<double>("stopAfter");   // NaN: no stop fix
        QTest::addColumn<double>("fixAfter");
        QTest::addColumn<double>("fixSpeed");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("1.99 m/s within 6 s stops") << fallNotANumber << 1.0 << 1.99 << true << true;
        QTest::newRow("2 m/s within 6 s does not") << fallNotANumber << 1.0 << 2.0 << true << false;
        QTest::newRow("stop at 6 s") << fallNotANumber << 6.0 << 0.0 << true << true;
        QTest::newRow("no stop by 6.125 s dismisses") << fallNotANumber << 6.125 << 0.0 << false << false;
        QTest::newRow("after a stop 3 m/s keeps it") << 1.0 << 7.0 << 3.0 << true << true;
        QTest::newRow("after a stop 3.01 m/s dismisses") << 1.0 << 7.0 << 3.01 << false << false;
    }

    void stopAfterImpact()
    {
        QFETCH(double, stopAfter);
        QFETCH(double, fixAfter);
        QFETCH(double, fixSpeed);
        QFETCH(bool, pending);
        QFETCH(bool, stopped);

        DetectorDrive drive = riding();
        drive.detector.motion(impactAt, 4, 0, 0, -1);
        // The early stop goes in before the fix under test, so that the last two rows ask whether
        // riding on cancels a stop already seen.
        if (!std::isnan(stopAfter))
            drive.detector.fix(impactAt + stopAfter, 0, 5, 0);
        drive.detector.fix(impactAt + fixAfter, fixSpeed, 5, 0);
        QCOMPARE(drive.detector.impact().has_value(), pending);
        QCOMPARE(drive.detector.stoppedAfterImpact(), stopped);
    }

    // Stillness, the impact's lifetime and the liveness of both sensors, as possibleFall sees them.
    void fallDecisionTiming_data()
    {
        // Stillness runs from 21.25 up to the time of the question, not to the last sample: in the
        // row with motion 2 s old the samples end at 49.25, yet at 51.25 the 30 s are complete.
        // Each sensor may be silent for a limited time, 2 s for motion and 10 s for fixes.
        QTest::addColumn<double>("motionUntil");
        QTest::addColumn<double>("fixesUntil");
        QTest::addColumn<double>("askAt");
        QTest::addColumn<bool>("fall");
        const double never = DetectorDrive::never;
        QTest::newRow("still 29.75 s") << never << never << stillFrom + 29.75 << false;
        QTest::newRow("still 30 s") << never << never << stillFrom + 30 << true;
        QTest::newRow("still 30.25 s") << never << never << stillFrom + 30.25 << true;
        QTest::newRow("impact 60 s ago") << never << never << impactAt + 60 << true;
        // Motion ends at 81 here, so no sample arrives after the impact's 60 s, which end at
        // 81.125. possibleFall() has to notice the age by itself.
        QTest::newRow("impact 60.125 s ago") << 81.0 << never << impactAt + 60.125 << false;
        QTest::newRow("motion 2 s old") << 49.25 << never << 51.25 << true;
        QTest::newRow("motion 2.25 s old") << 49.0 << never << 51.25 << false;
        QTest::newRow("fix 10 s old") << never << 42.0 << 52.0 << true;
        QTest::newRow("fix 10.25 s old") << never << 42.0 << 52.25 << false;
    }

    void fallDecisionTiming()
    {
        QFETCH(double, motionUntil);
        QFETCH(double, fixesUntil);
        QFETCH(double, askAt);
        QFETCH(bool, fall);

        DetectorDrive drive = fallen(4);
        // The limits are set before the drive runs, and the question is put once, at the end,
        // because an earlier yes would use up the fall.
        drive.motionUntil = motionUntil;
        drive.fixesUntil = fixesUntil;
        drive.runUntil(askAt);
        QCOMPARE(drive.detector.possibleFall(askAt), fall);
    }

    void motionSampleAfterLifetimeEndsImpact_data()
    {
        // Here a sample, not the question, finds the impact too old. 60.0625 s is a sixteenth of a
        // second over the limit and still exact in binary.
        QTest::addColumn<double>("sampleAfter");
        QTest::addColumn<bool>("pending");
        QTest::newRow("60 s after the impact") << 60.0 << true;
        QTest::newRow("60.0625 s after it") << 60.0625 << false;
    }

    void motionSampleAfterLifetimeEndsImpact()
    {
        QFETCH(double, sampleAfter);
        QFETCH(bool, pending);

        DetectorDrive drive = fallen(4);
        drive.runUntil(81);
        QVERIFY(drive.detector.impact());
        // Nearly the direction in which the phone already lies, at 1 g, so that only the sample's
        // time can end the impact.
        drive.detector.motion(impactAt + sampleAfter, 1, 1, 0, 0);
        QCOMPARE(drive.detector.impact().has_value(), pending);
        QCOMPARE(drive.detector.stoppedAfterImpact(), pending);
        QCOMPARE(drive.detector.possibleFall(impactAt + sampleAfter), pending);
    }

    // The turn is measured from how the phone lay before the impact, even when a later impact
    // comes before the phone was calm again.
    void referenceOrientationComesFromBeforeTheImpact()
    {
        // A hit that turns the phone while the rider rides on: dismissed by the fix at 28 s.
        DetectorDrive drive = riding();
        const auto turned = DetectorDrive::tiltedBy(90);
        drive.detector.motion(impactAt, 4, turned.x, turned.y, turned.z);
        drive.direction = turned;
        drive.runUntil(28);
        QVERIFY(!drive.detector.impact());

        // At 28 the drive feeds the sample before the fix that dismisses the first hit, so no calm
        // sample lies between the dismissal and this hit. The position from before the first hit
        // must still be the reference; the turned one would make the change look like none.
        drive.detector.motion(28.125, 4, turned.x, turned.y, turned.z);
        QVERIFY(drive.detector.impact());
        QCOMPARE(drive.detector.before(), std::optional(RideRecognition::Vector{0, 0, -1}));
    }

    void stillnessRestarts_data()
    {
        // A number in `sampleG` selects the single sample and leaves `gapTo` unused; NaN selects
        // the gap. A restart at 35.25 would leave only 16 s of stillness at 51.25, so one restless
        // sample is enough to turn the answer to no.
        QTest::addColumn<double>("sampleG");
        QTest::addColumn<double>("gapTo");
        QTest::addColumn<bool>("fall");
        // One sample at 35.125 s, or a gap in the samples after 30 s; asked at 30 s of stillness.
        QTest::newRow("1.11 g is calm") << 1.11 << 0.0 << true;
        QTest::newRow("1.12 g moves") << 1.12 << 0.0 << false;
        QTest::newRow("0.89 g is calm") << 0.89 << 0.0 << true;
        QTest::newRow("0.87 g moves") << 0.87 << 0.0 << false;
        QTest::newRow("a gap of 2 s") << fallNotANumber << 32.0 << true;
        QTest::newRow("a gap of 2.25 s") << fallNotANumber << 32.25 << false;
    }

    void stillnessRestarts()
    {
        QFETCH(double, sampleG);
        QFETCH(double, gapTo);
        QFETCH(bool, fall);

        DetectorDrive drive = fallen(4);
        if (std::isnan(sampleG)) {
            // The ends of the gap are still fed: with `gapTo` at 32 the samples at 30 and 32 are
            // neighbours, exactly 2 s apart. With 32.25 the distance is 2.25 s and stillness
            // starts again.
            drive.gapFrom = 30;
            drive.gapTo = gapTo;
        } else {
            drive.runUntil(35);
            const auto down = drive.direction;
            // 35.125 falls between two samples of the drive, and the direction stays the same, so
            // only the g value is being tried.
            drive.detector.motion(35.125, sampleG, down.x, down.y, down.z);
        }
        drive.runUntil(stillFrom + 30);
        QCOMPARE(drive.detector.possibleFall(stillFrom + 30), fall);
    }

    void orientationOrHardImpact_data()
    {
        // Either a turn of at least 30° or a peak of at least 6 g is enough. The rows below 6 g
        // vary the angle, and the others use a cosine of 1, which is no turn at all.
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("downCosine");
        QTest::addColumn<bool>("fall");
        const auto cosine = [](double degrees) { return std::cos(degrees * std::numbers::pi / 180); };
        QTest::newRow("5.9 g, 29.9°") << 5.9 << cosine(29.9) << false;
        // No dot product measures exactly 30°: these two are the nearest below and above it.
        QTest::newRow("5.9 g, just under 30°") << 5.9 << 0.8660254037844387 << false;
        QTest::newRow("5.9 g, 30°") << 5.9 << 0.8660254037844386 << true;
        QTest::newRow("5.9 g, 30.1°") << 5.9 << cosine(30.1) << true;
        QTest::newRow("5.99 g, no turn") << 5.99 << 1.0 << false;
        QTest::newRow("6 g, no turn") << 6.0 << 1.0 << true;
        QTest::newRow("6.01 g, no turn") << 6.01 << 1.0 << true;
    }

    void orientationOrHardImpact()
    {
        QFETCH(double, peak);
        QFETCH(double, downCosine);
        QFETCH(bool, fall);

        // The phone lay at (0, 0, -1) before the hit, so its dot product with this vector is the
        // cosine from the table. Going through degrees and back could round it across the 30°
        // limit.
        DetectorDrive drive = fallen(peak, DetectorDrive::withDownCosine(downCosine));
        drive.runUntil(stillFrom + 30);
        const double measured = std::acos(downCosine) * 180 / std::numbers::pi;
        // Read before possibleFall(), since a yes ends the impact. The check of alreadyReported
        // has to follow it for the same reason: it is true only because the question was asked.
        QCOMPARE(drive.detector.maxOrientation(), std::optional<double>(measured));
        QCOMPARE(drive.detector.possibleFall(stillFrom + 30), fall);
        QCOMPARE(drive.detector.diagnostics(stillFrom + 30).alreadyReported, fall);
    }

    // A missing reference or measurement must never hide a fall.
    void missingOrientationWaivesTheCheck_data()
    {
        // The hit is 4 g, below the 6 g that needs no turn. So the fall can be accepted only
        // because the angle is unknown.
        QTest::addColumn<bool>("calmBeforeImpact");
        QTest::addColumn<bool>("validVectorAfter");
        QTest::newRow("never calm before the impact") << false << true;
        QTest::newRow("no valid vector after it") << true << false;
    }

    void missingOrientationWaivesTheCheck()
    {
        QFETCH(bool, calmBeforeImpact);
        QFETCH(bool, validVectorAfter);

        DetectorDrive drive;
        drive.speed = 5;
        drive.vibrating = !calmBeforeImpact;
        // Vibrating, the samples alternate between 1.3 g and 1.5 g. Both lie outside the calm
        // range, so no reference forms, and both are too weak to be an impact.
        drive.g = calmBeforeImpact ? 1.0 : 1.3;
        drive.runUntil(21);
        drive.detector.motion(impactAt, 4, 0, 0, -1);
        drive.speed = 0;
        drive.vibrating = false;
        drive.g = 1.0;
        // In the first case the phone lies as it did at the hit, in the second the direction is
        // unusable while g is 1.0. Such samples still count as still, or the 30 s would never be
        // reached.
        drive.direction = validVectorAfter ? RideRecognition::Vector{0, 0, -1} : RideRecognition::Vector{fallNotANumber, 0, 0};
        drive.runUntil(stillFrom + 30);
        QCOMPARE(drive.detector.before().has_value(), calmBeforeImpact);
        QVERIFY(!drive.detector.maxOrientation());
        QVERIFY(drive.detector.possibleFall(stillFrom + 30));
        // The fall is reported without an angle, not with 0°, which would claim that the phone did
        // not turn.
        QCOMPARE(drive.detector.reportedOrientation(), std::nullopt);
    }

    void fallIsReportedOnceAndFrozenInDiagnostics()
    {
        DetectorDrive drive = fallen(4.5, DetectorDrive::tiltedBy(90));
        drive.runUntil(stillFrom + 20);
        // Taken at 20 s, before any report, these are live values; asking for diagnostics does not
        // report the fall.
        const auto during = drive.detector.diagnostics(stillFrom + 20);
        QVERIFY(during.impactDetected);
        QVERIFY(during.stoppedAfterImpact);
        QCOMPARE(during.stillSeconds, 20.0);
        QCOMPARE(during.impactPeakG, 4.5);
        QVERIFY(!during.alreadyReported);

        drive.runUntil(stillFrom + 30);
        QVERIFY(drive.detector.possibleFall(stillFrom + 30));
        // The same question at the same time: the first yes has used up the fall.
        QVERIFY(!drive.detector.possibleFall(stillFrom + 30));
        drive.runUntil(stillFrom + 40);
        QVERIFY(!drive.detector.possibleFall(stillFrom + 40));

        // The impact itself is gone, but the diagnostics keep the reported one. stillSeconds stays
        // at the stillness limit although 40 s have passed, while currentG still follows the
        // samples.
        const auto after = drive.detector.diagnostics(stillFrom + 40);
        QVERIFY(!drive.detector.impact());
        QVERIFY(after.impactDetected);
        QVERIFY(after.stoppedAfterImpact);
        QCOMPARE(after.stillSeconds, RideRecognition::stillness);
        QCOMPARE(after.impactPeakG, 4.5);
        QVERIFY(after.alreadyReported);
        QVERIFY(after.orientationChangeDegrees);
        // A tolerance is needed because the direction went through sine and cosine, whose results
        // for 90° are rounded.
        QVERIFY(std::abs(*after.orientationChangeDegrees - 90) < 1e-9);
        QCOMPARE(after.currentG, 1.0);
        QCOMPARE(after.sessionPeakG, 4.5);
    }

    void reArmsTwoMinutesAfterAReport_data()
    {
        QTest::addColumn<double>("hitAfterReport");
        QTest::addColumn<bool>("registered");
        QTest::newRow("119.875 s") << 119.875 << false;
        QTest::newRow("120 s") << 120.0 << true;
    }

    void reArmsTwoMinutesAfterAReport()
    {
        QFETCH(double, hitAfterReport);
        QFETCH(bool, registered);

        DetectorDrive drive = fallen(4);
        const double reportAt = stillFrom + 30;
        drive.runUntil(reportAt);
        QVERIFY(drive.detector.possibleFall(reportAt));

        drive.speed = 5;
        // Stops an eighth of a second early so that the hit is newer than the drive's last sample.
        // The report is at 51.25, so the hit at 120 s falls on 171.25, a time at which the drive
        // would feed a sample of its own; the hit would then be ignored as a repeat.
        drive.runUntil(reportAt + hitAfterReport - 0.125);
        // Makes sure that travel is not the reason for a refusal, which leaves only the two
        // minutes since the report.
        QVERIFY(drive.detector.travelReady(reportAt + hitAfterReport));
        drive.detector.motion(reportAt + hitAfterReport, 4, 0, 0, -1);
        QCOMPARE(drive.detector.impact().has_value(), registered);
        // A new impact clears the report; a refused hit leaves it standing.
        QCOMPARE(drive.detector.reported(), !registered);
    }

    void unusableMotionSamplesAreIgnored_data()
    {
        // In each row only one thing is wrong: bad times come with a valid 2 g, bad g values with
        // a valid later time.
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("g");
        QTest::newRow("same time") << 10.0 << 2.0;
        QTest::newRow("earlier") << 9.0 << 2.0;
        QTest::newRow("time not a number") << fallNotANumber << 2.0;
        QTest::newRow("infinite time") << std::numeric_limits<double>::infinity() << 2.0;
        QTest::newRow("negative g") << 11.0 << -1.0;
        QTest::newRow("g not a number") << 11.0 << fallNotANumber;
        QTest::newRow("infinite g") << 11.0 << std::numeric_limits<double>::infinity();
    }

    void unusableMotionSamplesAreIgnored()
    {
        QFETCH(double, at);
        QFETCH(double, g);

        RideRecognition detector;
        detector.motion(10, 1, 0, 0, -1);
        detector.motion(at, g, 0, 0, -1);
        // All three values must stay those of the first sample. An accepted 2 g would show in the
        // latest value and in the peak, an accepted time in lastMotion().
        QCOMPARE(detector.lastMotion(), 10.0);
        QCOMPARE(detector.latestG(), 1.0);
        QCOMPARE(detector.sessionPeak(), 1.0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FallDetectionTest)
#include "tst_fall_detection.moc"
