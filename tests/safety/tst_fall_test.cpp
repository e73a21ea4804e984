/*
 * Exercises the fall self-test on two levels: a FallTestSession ticked by hand with times in
 * seconds, and a FallTest that gets its time and samples from the installed test platform. In the
 * second kind, run() moves the fake clock and pushes one accelerometer sample per step, and the
 * tests then read the criteria, texts and sensor demand that result. The platform is shared by
 * those steps and is installed anew before each test, so it must be in place before a FallTest is
 * built.
 */
#include "FallTest.h"
#include "FallTestSession.h"
#include "TestRunner.h"

#include "sensors/MotionSample.h"
#include "testing/FakeMotionService.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// The phone lying still, tilted `degrees` from flat, as the accelerometer reads it.
AccelerometerSample lying(double at, double degrees, double g = 1.0)
{
    // The tilt moves the pull between x and z but keeps its length at g: 40 degrees at 1 g gives
    // about (0.64, 0, -0.77). Turning the phone therefore changes its position without looking
    // like an impact.
    const double radians = degrees * std::numbers::pi / 180.0;
    return {at, {g * std::sin(radians), 0, -g * std::cos(radians)}};
}

} // namespace

class FallTestTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    // Milliseconds to seconds, the unit of the sample times.
    double uptime() const { return double(p.clock->uptimeMs()) / 1000.0; }

    // Advances the clock in 20 ms steps, pushing what `sample` gives for each moment.
    template<typename Sample>
    void run(double seconds, Sample sample)
    {
        // Rounded, not cut off, because a quotient such as 29 / 0.02 may land just below 1450 and
        // would lose a step.
        const int steps = int(std::lround(seconds / 0.02));
        for (int i = 0; i < steps; ++i) {
            // The clock moves first, so that the sample carries the moment at which it arrives.
            p.clock->advance(20);
            p.motion->push(sample(uptime()));
        }
    }

    // The index is the place in the criteria list: 1 is the impact and 3 the stillness, as their
    // texts below show. The list is empty without a run, so a test must have started one.
    QVariantMap criterion(const FallTest &test, int index) const { return test.criteria().at(index).toMap(); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        p.motion->setDeviceMotionAvailable(false);
        // A phone that has been on for a while: the simulated ride lies after its start.
        p.clock->advance(600'000);
    }

    void aRunIsTravelReadyFromItsFirstMoment()
    {
        const FallTestSession session(1000);
        QVERIFY(session.detector.travelReady(1000));
        QVERIFY(session.running());
        QVERIFY(!session.alarmWouldTrigger);
    }

    void aRunWithoutAFallEndsAfterNinetySeconds()
    {
        FallTestSession session(1000);
        // Quarter seconds are exact in binary, so the last tick is 1089.75, still short of the 90
        // seconds that the tick at 1090 completes.
        for (double t = 1000.25; t < 1089.9; t += 0.25)
            session.tick(t);
        QVERIFY(session.running());
        session.tick(1090);
        QVERIFY(!session.running());
        QCOMPARE(*session.finishedAt, 1090.0);
        QVERIFY(!session.alarmWouldTrigger);
    }

    void aDropThenThirtySecondsStillWouldTrigger()
    {
        FallTest test;
        test.start();
        QVERIFY(test.running());
        QCOMPARE(test.resultText(), QStringLiteral("Measuring …"));
        run(2, [](double at) { return lying(at, 0); });
        QVERIFY(!criterion(test, 1).value(QStringLiteral("met")).toBool());
        // The drop: one hard knock, then the phone lies turned over by 40 degrees.
        p.clock->advance(20);
        p.motion->push(lying(uptime(), 0, 4.2));
        // 29 seconds after the knock are one too few for the stillness, so the run must go on with
        // that criterion unmet.
        run(29, [](double at) { return lying(at, 40); });
        QVERIFY(test.running());
        QVERIFY(criterion(test, 1).value(QStringLiteral("met")).toBool());
        QCOMPARE(criterion(test, 1).value(QStringLiteral("text")).toString(),
                 QStringLiteral("Impact\u00a0≥\u00a03.5\u00a0g (or\u00a0≥\u00a03\u00a0g\u00a0after\u00a0free\u00a0fall)\u00a0·\u00a04.2\u00a0g"));
        QVERIFY(criterion(test, 2).value(QStringLiteral("met")).toBool());
        QVERIFY(!criterion(test, 3).value(QStringLiteral("met")).toBool());
        // Now 33 seconds after the knock: the run ends on the full stillness, long before its 90
        // seconds are over.
        run(4, [](double at) { return lying(at, 40); });
        QVERIFY(!test.running());
        QVERIFY(test.alarmWouldTrigger());
        QCOMPARE(criterion(test, 3).value(QStringLiteral("text")).toString(), QStringLiteral("Stillness 30 / 30 s"));
        QVERIFY(criterion(test, 4).value(QStringLiteral("met")).toBool());
        QCOMPARE(test.resultText(),
                 QStringLiteral("Result: a fall alert would have been triggered (30-second countdown). Nothing was sent in the test."));
        QCOMPARE(test.peakText(), QStringLiteral("4.2 g"));
        // The live values are numbers in the language's form, as the thresholds beside them are.
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(test.peakText(), QStringLiteral("4,2 g"));
        QCOMPARE(test.currentText(), QStringLiteral("1,0 g"));
        // Too long for a phone's line, it breaks only before the bracket: the thresholds and the
        // peak stay whole.
        const QString impact = criterion(test, 1).value(QStringLiteral("text")).toString();
        // The replacement works on a copy, so that the ordinary spaces can be counted in the
        // untouched text afterwards.
        QCOMPARE(QString(impact).replace(QChar::Nbsp, QLatin1Char(' ')),
                 QStringLiteral("Aufprall ≥ 3,5 g (oder ≥ 3 g nach freiem Fall) · 4,2 g"));
        QCOMPARE(impact.count(QLatin1Char(' ')), 1);
        QVERIFY(impact.contains(QStringLiteral(" (")));
        p.setLanguage(QStringLiteral("en"));
        // The finished run stops the sensors and keeps its values.
        QVERIFY(!p.motion->intervalDemand(MotionKind::Accelerometer).has_value());
        const QString time = test.timeText();
        p.clock->advance(10'000);
        QCOMPARE(test.timeText(), time);
    }

    void aPlainKnockBelowTheImpactLevelIsNoFall()
    {
        FallTest test;
        test.start();
        run(2, [](double at) { return lying(at, 0); });
        p.clock->advance(20);
        // 3.2 g would be enough only after a free fall. The samples before it read a steady 1 g,
        // so the 3.5 g level applies.
        p.motion->push(lying(uptime(), 0, 3.2));
        run(40, [](double at) { return lying(at, 0); });
        QVERIFY(!criterion(test, 1).value(QStringLiteral("met")).toBool());
        QVERIFY(test.running());
    }

    void withoutAnySensorTheRunEndsAfterNinetySecondsWithoutAFall()
    {
        p.motion->setAccelerometerAvailable(false);
        FallTest test;
        test.start();
        // No sample arrives here, so the clock alone has to end the run.
        p.clock->advance(90'000);
        QVERIFY(!test.running());
        QVERIFY(!test.alarmWouldTrigger());
        QCOMPARE(test.timeText(), QStringLiteral("90 s"));
        QCOMPARE(test.resultText(), QStringLiteral("Result: no fall alert."));
        test.start();
        QVERIFY(test.running());
        QCOMPARE(test.timeText(), QStringLiteral("0 s"));
    }

    void stoppingForgetsTheRunAndTheSensors()
    {
        FallTest test;
        test.start();
        QVERIFY(p.motion->intervalDemand(MotionKind::Accelerometer).has_value());
        // Unlike a run that finished by itself, a stopped one leaves no values to read.
        test.stop();
        QVERIFY(!test.hasRun());
        QVERIFY(test.criteria().isEmpty());
        QVERIFY(!p.motion->intervalDemand(MotionKind::Accelerometer).has_value());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FallTestTest)
#include "tst_fall_test.moc"
