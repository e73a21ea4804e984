/*
 * Feeds RideRecognition made-up motion samples and position fixes and reads back whether it sees a
 * ride. A DetectorDrive plays time forward at a set speed and learned average; where a case hangs
 * on one sample or fix, the test calls the detector directly. Many rows sit in pairs on either
 * side of a limit, so a moved limit shows up as a failed row with a name.
 */
#include "DetectorDrive.h"
#include "TestRunner.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Ordering comparisons with NaN are false, so a check written as "reject if too large" would let
// it through; the rows with this value catch that.
constexpr double recognitionNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A phone vibrating on a vehicle at `speed`, with a learned average of `learned`.
DetectorDrive vibratingRide(double speed, double learned)
{
    DetectorDrive drive;
    drive.vibrating = true;
    drive.speed = speed;
    drive.learnedAverage = learned;
    return drive;
}

// Vibrating motion until t = 10 and no fixes yet: the test adds the fix it looks at.
DetectorDrive vibratingWithoutFixes()
{
    // Speed and learned average are equal, so the drive's own fixes would match. They have to be
    // turned off before runUntil.
    DetectorDrive drive = vibratingRide(10, 10);
    drive.fixesUntil = 0;
    drive.runUntil(10);
    return drive;
}

} // namespace

class RideRecognitionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void learnedSpeedBand_data()
    {
        QTest::addColumn<double>("learned");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("matches");
        // The expected band runs from 0.6 to 1.4 times the learned average, both ends included:
        // for 10 that is 6 to 14 m/s.
        QTest::newRow("L 10, 5.99 m/s") << 10.0 << 5.99 << false;
        QTest::newRow("L 10, 6 m/s") << 10.0 << 6.0 << true;
        QTest::newRow("L 10, 14 m/s") << 10.0 << 14.0 << true;
        QTest::newRow("L 10, 14.1 m/s") << 10.0 << 14.1 << false;
        // The lower end stops at 2 m/s, although 0.6 x 2 is 1.2; the upper end is still 1.4 x 2 =
        // 2.8.
        QTest::newRow("L 2, 1.99 m/s") << 2.0 << 1.99 << false;
        QTest::newRow("L 2, 2 m/s") << 2.0 << 2.0 << true;
        QTest::newRow("L 2, 2.8 m/s") << 2.0 << 2.8 << true;
        QTest::newRow("L 2, 2.81 m/s") << 2.0 << 2.81 << false;
        // The upper end is capped at 55 m/s, although 1.4 x 50 is 70.
        QTest::newRow("L 50, 29.99 m/s") << 50.0 << 29.99 << false;
        QTest::newRow("L 50, 30 m/s") << 50.0 << 30.0 << true;
        QTest::newRow("L 50, 55 m/s") << 50.0 << 55.0 << true;
        QTest::newRow("L 50, 55.01 m/s") << 50.0 << 55.01 << false;
        QTest::newRow("no learned rides") << 0.0 << 2.0 << false;
        QTest::newRow("L 0.99") << 0.99 << 2.0 << false;
        QTest::newRow("L negative") << -10.0 << 2.0 << false;
        QTest::newRow("L not a number") << recognitionNotANumber << 5.0 << false;
        QTest::newRow("L infinite") << infinity << 55.0 << false;
    }

    void learnedSpeedBand()
    {
        QFETCH(double, learned);
        QFETCH(double, speed);
        QFETCH(bool, matches);

        DetectorDrive drive = vibratingRide(speed, learned);
        drive.runUntil(1);
        // The only fix by now is the one at t = 1, so a match leaves lastMatch() at 1 and a miss
        // leaves it at 0.
        QCOMPARE(drive.detector.movementSince().has_value(), matches);
        QCOMPARE(drive.detector.lastMatch(), matches ? 1.0 : 0.0);
    }

    void motionMustLookLikeRiding_data()
    {
        QTest::addColumn<double>("lastG");     // NaN: the drive's own last sample
        QTest::addColumn<double>("fixAt");
        QTest::addColumn<bool>("matches");
        // The extra sample at 10.125 s is the newest when the fix comes, and it decides: ten
        // seconds of vibration before it do not make up for 0.49 g.
        QTest::newRow("0.49 g") << 0.49 << 10.25 << false;
        QTest::newRow("0.5 g") << 0.5 << 10.25 << true;
        QTest::newRow("2 g") << 2.0 << 10.25 << true;
        QTest::newRow("2.01 g") << 2.01 << 10.25 << false;
        // The drive's motion ends at 10 s, so the fix at 12 s finds it exactly 2 s old, which is
        // still fresh enough.
        QTest::newRow("motion 2 s old") << recognitionNotANumber << 12.0 << true;
        QTest::newRow("motion 2.125 s old") << recognitionNotANumber << 12.125 << false;
    }

    void motionMustLookLikeRiding()
    {
        QFETCH(double, lastG);
        QFETCH(double, fixAt);
        QFETCH(bool, matches);

        DetectorDrive drive = vibratingWithoutFixes();
        if (!std::isnan(lastG))
            drive.detector.motion(10.125, lastG, 0, 0, -1);
        // Speed, accuracy and learned average all allow a match here, so only the motion can make
        // this fix fail.
        drive.detector.fix(fixAt, 10, 5, 10);
        QCOMPARE(drive.detector.movementSince().has_value(), matches);
    }

    void vibrationWindow_data()
    {
        QTest::addColumn<double>("fixAt");
        QTest::addColumn<bool>("matches");
        // The last change of g comes at 10.25 s; the phone is calm after it.
        QTest::newRow("30 s after the last change") << 40.25 << true;
        QTest::newRow("30.25 s after it") << 40.5 << false;
    }

    void vibrationWindow()
    {
        QFETCH(double, fixAt);
        QFETCH(bool, matches);

        DetectorDrive drive;
        drive.fixesUntil = 0;
        drive.runUntil(10);
        // This single sample makes g change twice, up at 10.125 s and back at 10.25 s. The window
        // counts from the second change: 10.25 + 30 = 40.25 s.
        drive.detector.motion(10.125, 1.2, 0, 0, -1);
        drive.runUntil(fixAt);
        QCOMPARE(drive.detector.recentMotion(), 10.25);
        drive.detector.fix(fixAt, 10, 5, 10);
        QCOMPARE(drive.detector.movementSince().has_value(), matches);
    }

    void recognisedAfterThreeMinutes_data()
    {
        QTest::addColumn<double>("until");
        QTest::addColumn<bool>("recognised");
        // Matching fixes every second from t = 1.
        QTest::newRow("179 s") << 180.0 << false;
        QTest::newRow("180 s") << 181.0 << true;
        QTest::newRow("181 s") << 182.0 << true;
    }

    void recognisedAfterThreeMinutes()
    {
        QFETCH(double, until);
        QFETCH(bool, recognised);

        DetectorDrive drive = vibratingRide(10, 10);
        drive.runUntil(until);
        QCOMPARE(drive.detector.movementSince(), std::optional<double>(1));
        QCOMPARE(drive.recognised, recognised);
    }

    void runSurvivesShortGaps_data()
    {
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("keeps");
        // One fix `after` seconds after the last match at 50 s.
        QTest::newRow("too fast, 20 s later") << 20.0 << 20.0 << 5.0 << true;
        QTest::newRow("too fast, 20.25 s later") << 20.25 << 20.0 << 5.0 << false;
        QTest::newRow("no speed, 20 s later") << 20.0 << -1.0 << 5.0 << true;
        QTest::newRow("no speed, 20.25 s later") << 20.25 << -1.0 << 5.0 << false;
        QTest::newRow("too coarse, 20 s later") << 20.0 << 10.0 << 30.25 << true;
        // Time has to move forward: a fix at or before the last one, or with no valid time, ends
        // the run at once.
        QTest::newRow("same time as the last fix") << 0.0 << 10.0 << 5.0 << false;
        QTest::newRow("earlier than the last fix") << -1.0 << 10.0 << 5.0 << false;
        QTest::newRow("time not a number") << recognitionNotANumber << 10.0 << 5.0 << false;
    }

    void runSurvivesShortGaps()
    {
        QFETCH(double, after);
        QFETCH(double, speed);
        QFETCH(double, accuracy);
        QFETCH(bool, keeps);

        DetectorDrive drive = vibratingRide(10, 10);
        drive.runUntil(50);
        QCOMPARE(drive.detector.lastMatch(), 50.0);
        QVERIFY(!drive.detector.fix(50 + after, speed, accuracy, 10));
        QCOMPARE(drive.detector.movementSince(), keeps ? std::optional<double>(1) : std::nullopt);
    }

    void fixAcceptance_data()
    {
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accuracy 30 m") << 1.0 << 4.0 << 30.0 << true;
        QTest::newRow("accuracy 30.25 m") << 1.0 << 4.0 << 30.25 << false;
        QTest::newRow("accuracy 0 m") << 1.0 << 4.0 << 0.0 << true;
        QTest::newRow("accuracy unknown") << 1.0 << 4.0 << -1.0 << false;
        QTest::newRow("accuracy not a number") << 1.0 << 4.0 << recognitionNotANumber << false;
        QTest::newRow("accuracy infinite") << 1.0 << 4.0 << infinity << false;
        QTest::newRow("speed 0") << 1.0 << 0.0 << 5.0 << true;
        QTest::newRow("speed negative zero") << 1.0 << -0.0 << 5.0 << true;
        QTest::newRow("speed unknown") << 1.0 << -1.0 << 5.0 << false;
        QTest::newRow("speed not a number") << 1.0 << recognitionNotANumber << 5.0 << false;
        QTest::newRow("speed infinite") << 1.0 << infinity << 5.0 << false;
        QTest::newRow("same time") << 0.0 << 4.0 << 5.0 << false;
        QTest::newRow("earlier") << -0.5 << 4.0 << 5.0 << false;
    }

    void fixAcceptance()
    {
        QFETCH(double, after);
        QFETCH(double, speed);
        QFETCH(double, accuracy);
        QFETCH(bool, accepted);

        RideRecognition detector;
        detector.fix(10, 5, 5, 0);
        detector.fix(10 + after, speed, accuracy, 0);
        // A refused fix must change neither value, so the first fix's 5 m/s at 10 s has to remain.
        QCOMPARE(detector.lastSpeedAt(), accepted ? 10 + after : 10.0);
        QCOMPARE(detector.lastSpeed(), accepted ? speed : 5.0);
        // QCOMPARE takes 0.0 and -0.0 as equal, so the sign needs its own check: the negative zero
        // row must come out as plain zero.
        QVERIFY(!std::signbit(detector.lastSpeed()));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RideRecognitionTest)
#include "tst_ride_recognition.moc"
