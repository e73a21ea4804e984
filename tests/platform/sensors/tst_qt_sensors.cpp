/*
 * Runs the Qt-backed location and motion services against the machine's real plugins, with a
 * TestClock supplying time. Because the hardware varies, a test either forces a situation by
 * naming a backend, or asks Qt what is present and adapts its expectation. Two kinds of waiting
 * occur: advancing the clock releases what the services deferred, while sensor readings need the
 * real event loop.
 */
#include "sensors/QtLocationService.h"
#include "sensors/QtMotionService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QAccelerometer>
#include <QSignalSpy>
#include <QTest>

using Authorization = LocationService::Authorization;

// The Qt implementations on whatever machine runs the tests: a build machine has neither a
// positioning service nor motion sensors, and both must then say so instead of failing.
class QtSensorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutAPositioningSourceLocationCountsAsOffAndDenied()
    {
        TestClock clock;
        // Naming a plugin that does not exist gives the same result on every machine, even one
        // with a working positioning source.
        QtLocationService location(clock, QStringLiteral("no-such-positioning-plugin"));
        QSignalSpy changed(&location, &LocationService::authorizationChanged);

        // The screens tell the rider that no source exists rather than ask for a permission.
        QVERIFY(!location.hasSource());
        QVERIFY(!location.servicesEnabled());
        QCOMPARE(location.authorization(), Authorization::Denied);

        location.requestWhenInUseAuthorization();
        location.requestAlwaysAuthorization();
        // Gives a deferred change the chance to surface, so the zero count covers more than the
        // two calls themselves.
        clock.advance(1000);
        QCOMPARE(changed.count(), 0);

        TaskProbe<LocationOutcome> probe(location.requestLocation(LocationAccuracy::HundredMeters));
        // The probe is done with no clock advance, so the missing source is reported at once and
        // not through a timeout.
        QVERIFY(probe.isDone());
        QCOMPARE(std::get<LocationError>(probe.value()).code, LocationError::Code::NoSource);

        auto updates = location.startUpdates({LocationAccuracy::NearestTenMeters, true});
        QVERIFY(updates->isRunning());
        updates.reset();
    }

    void theDefaultPositioningSourceIsUsableOrReportedAsOff()
    {
        TestClock clock;
        QtLocationService location(clock);
        if (!location.servicesEnabled()) {
            QCOMPARE(location.authorization(), Authorization::Denied);
            return;
        }
        // A desktop has no prompt: asking grants, but only after the asking call returned.
        QCOMPARE(location.authorization(), Authorization::NotDetermined);
        QSignalSpy changed(&location, &LocationService::authorizationChanged);
        location.requestWhenInUseAuthorization();
        QCOMPARE(changed.count(), 0);
        // Advancing by zero runs what is already due without moving the uptime, which is enough
        // for the deferred grant.
        clock.advance(0);
        QCOMPARE(location.authorization(), Authorization::AuthorizedWhenInUse);
    }

    void aDesktopWithoutSensorsHasNoMotion()
    {
        TestClock clock;
        QtMotionService motion(clock);
        QVERIFY(!motion.isDeviceMotionAvailable());

        const QList<QByteArray> backends = QSensor::sensorsForType(QAccelerometer::sensorType);
        // Placeholder backends, whose identifiers start with "dummy.", do not count as hardware,
        // so availability must stay false where only they are installed.
        const bool hardware = std::any_of(backends.cbegin(), backends.cend(),
                                          [](const QByteArray &id) { return !id.startsWith("dummy."); });
        QCOMPARE(motion.isAccelerometerAvailable(), hardware);

        auto device = motion.startDeviceMotionUpdates(20);
        auto accelerometer = motion.startAccelerometerUpdates(20);
        // The demand is recorded whether or not this machine has an accelerometer.
        QCOMPARE(motion.intervalDemand(MotionKind::Accelerometer), std::optional<qint64>(20));
    }

    void accelerometerReadingsArriveInGInThePhonesConvention()
    {
        // Qt's placeholder backend stands in for hardware: it reads 9.8 m/s² along +y.
        if (!QSensor::sensorsForType(QAccelerometer::sensorType).contains("dummy.accelerometer"))
            QSKIP("Qt's placeholder accelerometer is not installed");
        TestClock clock;
        // Virtual time stands still during the wait below, so the sample's stamp must be exactly
        // 12,340 ms, or 12.34 s.
        clock.advance(12'340);
        QtMotionService motion(clock, QStringLiteral("dummy.accelerometer"));
        QVERIFY(motion.isAccelerometerAvailable());

        auto accelerometer = motion.startAccelerometerUpdates(20);
        QSignalSpy sampled(accelerometer.get(), &MotionUpdates::accelerometerSampled);
        QVERIFY(sampled.wait(5000));

        const auto sample = sampled.first().first().value<AccelerometerSample>();
        QCOMPARE(sample.uptimeSeconds, 12.34);
        // QCOMPARE compares doubles with a relative tolerance, which is useless against zero.
        // Adding 1.0 to both sides lets a tiny residue pass; the z axis does the same.
        QCOMPARE(sample.acceleration.x + 1.0, 1.0);
        // Dividing by 9.80665 turns m/s² into g, and the sign flips: +9.8 along y becomes about
        // -0.9993.
        QCOMPARE(sample.acceleration.y, -9.8 / 9.80665);
        QCOMPARE(sample.acceleration.z + 1.0, 1.0);

        accelerometer.reset();
        QCOMPARE(motion.intervalDemand(MotionKind::Accelerometer), std::nullopt);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(QtSensorsTest)
#include "tst_qt_sensors.moc"
