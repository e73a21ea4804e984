/*
 * Checks how motion samples travel from a fake sensor service to its consumers, and how recorded
 * rides are parsed and replayed. Samples are either pushed straight in or parsed from text and
 * released as a TestClock advances, so uptimes can be compared exactly. A start call returns a
 * handle that both emits the samples and holds the consumer's interval demand, so the tests keep
 * it alive for as long as they expect delivery. Most delivery tests attach a collector to the
 * handle before any sample is sent, since a signal reaches only connections that already exist.
 */
#include "sensors/RecordingFormat.h"
#include "testing/FakeMotionService.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QTest>

#include <stdexcept>

namespace {

// Every sample a consumer received, with the clock's uptime when it did.
class MotionCollector
{
public:
    // The stream is the context object, so the connections end with the stream and not with the
    // collector. The lambdas hold the collector's address and the clock by reference: neither may
    // go away or move while samples can still arrive.
    MotionCollector(MotionUpdates &stream, const Clock &clock)
    {
        QObject::connect(&stream, &MotionUpdates::deviceMotionSampled, &stream,
                         [this, &clock](const DeviceMotionSample &sample) {
                             deviceMotion.append(sample);
                             arrivals.append(clock.uptimeMs());
                         });
        QObject::connect(&stream, &MotionUpdates::accelerometerSampled, &stream,
                         [this, &clock](const AccelerometerSample &sample) {
                             accelerometer.append(sample);
                             arrivals.append(clock.uptimeMs());
                         });
    }

    QList<DeviceMotionSample> deviceMotion;
    QList<AccelerometerSample> accelerometer;
    // Shared by both sample kinds, so an index here matches one in a sample list only when the
    // stream delivers a single kind and neither list was cleared.
    QList<qint64> arrivals;
};

// Returns -1 when the text parses, which keeps success apart from 0, the line used for an error of
// the file as a whole. Other exception types pass through and fail the test.
int motionParseErrorLine(const QByteArray &text)
{
    try {
        MotionRecording::parse(text);
    } catch (const RecordingFormatError &error) {
        return error.line();
    }
    return -1;
}

// The rows cover the timing cases: two kinds sharing 2.020 s, and a last row at 3000.6 ms, which
// falls between two ticks of a millisecond clock.
const QByteArray rideRecording = "# uptime_s, kind, x, y, z[, gravity x, y, z]\n"
                                 "2.000, accelerometer, 0.0, 0.0, -1.0\n"
                                 "2.020, device-motion, 0.1, 0.0, 0.2, 0.0, 0.0, -1.0\n"
                                 "2.020, accelerometer, 0.0, 0.1, -1.1\n"
                                 "3.0006, accelerometer, 2.5, 2.5, -2.0\n";

} // namespace

class MotionServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sensorsRunAtTheShortestIntervalAnyConsumerAsked()
    {
        TestClock clock;
        FakeMotionService motion(clock);

        auto ride = motion.startAccelerometerUpdates(20);
        // Joining at 100 ms leaves the demand at 20, the smaller of the two, so no request for
        // this call appears in the expected list below.
        auto fallTest = motion.startAccelerometerUpdates(100);
        QCOMPARE(motion.intervalDemand(MotionKind::Accelerometer), std::optional<qint64>(20));
        // Destroying the handle withdraws its demand. The shortest remaining interval is now 100,
        // and the sensor is started again at that rate.
        ride.reset();
        QCOMPARE(motion.intervalDemand(MotionKind::Accelerometer), std::optional<qint64>(100));
        auto device = motion.startDeviceMotionUpdates(0); // taken as the shortest the device has
        // An explicit stop() counts like destroying the handle: with no accelerometer consumer
        // left, the sensor stops although the handle still exists.
        fallTest->stop();
        device.reset();

        QCOMPARE(motion.requests(),
                 (QStringList{QStringLiteral("accelerometer:start:20ms"), QStringLiteral("accelerometer:start:100ms"),
                              QStringLiteral("deviceMotion:start:1ms"), QStringLiteral("accelerometer:stop"),
                              QStringLiteral("deviceMotion:stop")}));
    }

    void samplesReachOnlyRunningConsumersOfTheirKind()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        auto device = motion.startDeviceMotionUpdates(20);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        MotionCollector deviceSamples(*device, clock);
        MotionCollector accelerometerSamples(*accelerometer, clock);

        const DeviceMotionSample moving{1.0, {0.5, 0, 0}, {0, 0, -1}};
        const AccelerometerSample raw{1.0, {0.5, 0, -1}};
        motion.push(moving);
        motion.push(raw);
        QCOMPARE(deviceSamples.deviceMotion, QList<DeviceMotionSample>{moving});
        QVERIFY(deviceSamples.accelerometer.isEmpty());
        QCOMPARE(accelerometerSamples.accelerometer, QList<AccelerometerSample>{raw});
        // The total adds gravity to the motion part: (0.5 + 0, 0 + 0, 0 - 1) gives the same vector
        // that the raw accelerometer sample carries.
        QCOMPARE(moving.total(), (Acceleration{0.5, 0, -1}));

        // A phone without the sensor delivers nothing of that kind.
        motion.setDeviceMotionAvailable(false);
        motion.push(moving);
        QCOMPARE(deviceSamples.deviceMotion.size(), 1);

        accelerometer->stop();
        motion.push(raw);
        QCOMPARE(accelerometerSamples.accelerometer.size(), 1);
    }

    void aReplayedSampleLandsAtItsOwnTime()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        auto device = motion.startDeviceMotionUpdates(20);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        MotionCollector deviceSamples(*device, clock);
        MotionCollector accelerometerSamples(*accelerometer, clock);

        motion.replay(MotionRecording::parse(rideRecording));
        // Stops one millisecond short of the first row at 2.000 s, so that the next step of 1 ms
        // proves the sample comes neither early nor late.
        clock.advance(1999);
        QVERIFY(accelerometerSamples.arrivals.isEmpty());
        clock.advance(1);
        QCOMPARE(accelerometerSamples.arrivals, QList<qint64>{2000});
        clock.advance(5000);
        QVERIFY(!motion.isReplaying());

        QCOMPARE(deviceSamples.arrivals, QList<qint64>{2020});
        QCOMPARE(deviceSamples.deviceMotion.first().uptimeSeconds, 2.020);
        QCOMPARE(deviceSamples.deviceMotion.first().gravity, (Acceleration{0, 0, -1}));
        // Delivered on the millisecond, stamped with the recorded time.
        QCOMPARE(accelerometerSamples.arrivals, (QList<qint64>{2000, 2020, 3001}));
        // The row at 3000.6 ms arrives at tick 3001 yet keeps 3.0006 as its own time. Its
        // magnitude below is the root of 6.25 + 6.25 + 4 = 16.5.
        QCOMPARE(accelerometerSamples.accelerometer.last().uptimeSeconds, 3.0006);
        QCOMPARE(accelerometerSamples.accelerometer.last().acceleration.magnitude(), std::sqrt(16.5));
    }

    void aRecordingThatStartsInThePastIsRefusedWhole()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        MotionCollector samples(*accelerometer, clock);
        // This sample is due at 10 s, so the replay is still pending when the clock stands at 2500
        // ms and the next one is tried.
        motion.replay(MotionRecording::parse("10, accelerometer, 0, 0, -1\n"));
        clock.advance(2500);

        const MotionRecording recording = MotionRecording::parse(rideRecording);
        // Only the rows up to 2.020 s lie before the current 2.5 s, while the last is still ahead.
        // The call throws without delivering that later row either.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, motion.replay(recording));
        QVERIFY(motion.isReplaying()); // the earlier replay goes on

        // Shifting moves the first row from 2.0 to 3.0 and the others by the same second, so
        // 3.0006 becomes 4.0006 and lands at 4001. Accepting this replay replaces the earlier one:
        // its sample due at 10,000 is missing from the arrivals, though the clock runs to 12,500.
        motion.replay(recording.shiftedTo(3.0));
        clock.advance(10'000);
        QCOMPARE(samples.arrivals, (QList<qint64>{3000, 3020, 4001}));
        QCOMPARE(samples.accelerometer.first().uptimeSeconds, 3.0);
    }

    // The desktop's recorded rides start their motion at the ride's start, wherever it was recorded.
    void aRecordingReplayedFromNowKeepsItsSpacing()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        MotionCollector samples(*accelerometer, clock);
        clock.advance(2500);

        // The first row moves from 2.0 to the current 2.5 s, so the last becomes 3.5006 and
        // arrives at 3501.
        motion.replayFromNow(MotionRecording::parse(rideRecording));
        clock.advance(10'000);
        QCOMPARE(samples.arrivals, (QList<qint64>{2500, 2520, 3501}));
        QCOMPARE(samples.accelerometer.first().uptimeSeconds, 2.5);

        samples.arrivals.clear();
        // The clock now stands at 12,500, and the delay of 500 ms puts the first row at 13,000.
        motion.replayFromNow(MotionRecording::parse(rideRecording), 500);
        clock.advance(10'000);
        QCOMPARE(samples.arrivals, (QList<qint64>{13'000, 13'020, 14'001}));
    }

    void aReceiverMayStopTheReplay()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        int received = 0;
        QObject::connect(accelerometer.get(), &MotionUpdates::accelerometerSampled, [&] {
            ++received;
            // Runs inside the delivery of the first sample, so the replay has to cope with being
            // ended from its own signal. The two later accelerometer rows must then never arrive.
            motion.stopReplay();
        });
        motion.replay(MotionRecording::parse(rideRecording));
        clock.advance(10'000);
        QCOMPARE(received, 1);
    }

    void aBadRecordingFileReplaysNothing()
    {
        TestClock clock;
        FakeMotionService motion(clock);
        // A file that cannot be opened surfaces as the same exception type as malformed text, so
        // callers need one handler for both.
        QVERIFY_THROWS_EXCEPTION(RecordingFormatError, motion.replayFile(QStringLiteral("/nonexistent/ride.csv")));
        QVERIFY(!motion.isReplaying());
    }

    void recordingFilesAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Lines count from 1 and comment lines are included, which is why the row with a leading
        // "# a" expects 2.
        QTest::addColumn<int>("badLine"); // 0: the file as a whole

        QTest::newRow("unknown kind") << QByteArray("1, gyro, 0, 0, 1\n") << 1;
        QTest::newRow("kind missing") << QByteArray("1\n") << 1;
        QTest::newRow("accelerometer with gravity") << QByteArray("1, accelerometer, 0, 0, -1, 0, 0, -1\n") << 1;
        QTest::newRow("device motion without gravity") << QByteArray("# a\n1, device-motion, 0, 0, 0\n") << 2;
        QTest::newRow("not a number") << QByteArray("1, accelerometer, 0, x, -1\n") << 1;
        QTest::newRow("not finite") << QByteArray("1, accelerometer, 0, 0, -inf\n") << 1;
        QTest::newRow("negative uptime") << QByteArray("-0.5, accelerometer, 0, 0, -1\n") << 1;
        QTest::newRow("uptime beyond any recording") << QByteArray("1e16, accelerometer, 0, 0, -1\n") << 1;
        QTest::newRow("acceleration beyond any sensor") << QByteArray("1, accelerometer, 0, 1000.5, -1\n") << 1;
        QTest::newRow("gravity beyond any sensor") << QByteArray("1, device-motion, 0, 0, 0, 0, 0, -1e300\n") << 1;
        QTest::newRow("uptime goes back")
            << QByteArray("1, accelerometer, 0, 0, -1\n1, accelerometer, 0, 0, -1\n0.99, accelerometer, 0, 0, -1\n")
            << 3;
        QTest::newRow("no samples") << QByteArray("# uptime_s, kind, x, y, z\n") << 0;
    }

    void recordingFilesAreReadStrictly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, badLine);
        // A text that was wrongly accepted yields -1, which matches no row of the table.
        QCOMPARE(motionParseErrorLine(text), badLine);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(MotionServiceTest)
#include "tst_motion_service.moc"
