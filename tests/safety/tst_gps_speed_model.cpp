/*
 * Checks how GpsSpeedModel turns location fixes into a speed in km/h and how it follows the
 * location permission. Each test installs a platform, sets the permission, builds the model and
 * then acts through the fake location service, whose request list shows what the model asked of
 * it. Fixes carry m/s, so the expected values are 3.6 times the last argument of fixNow(). The
 * permission is set before the model is built wherever a test needs it known from the start.
 */
#include "engine/GpsSpeedModel.h"
#include "TestRunner.h"

#include "testing/FakeLocationService.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Authorization = LocationService::Authorization;

class GpsSpeedModelTest : public QObject
{
    Q_OBJECT

private:
    static QString lastRequest(const TestPlatform &platform)
    {
        // Answers the empty string when nothing was requested, since last() must not be called on
        // an empty list.
        const QStringList requests = platform.location->requests();
        return requests.isEmpty() ? QString() : requests.last();
    }

private Q_SLOTS:
    void startsWithoutSpeedAndWithoutUpdates()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        GpsSpeedModel model;
        QVERIFY(model.authorized());
        QCOMPARE(model.speedKmh(), std::nullopt);
        // The property holds an invalid QVariant while there is no speed, not a zero that would
        // read as standing still.
        QVERIFY(!model.property("speedKmh").isValid());
        QCOMPARE(model.speedText(), QStringLiteral("\u2013 km/h"));
        QVERIFY(platform.location->requests().isEmpty());
    }

    void asksAnUndecidedRiderAndStartsOnceAllowed()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->setPromptAnswer(Authorization::AuthorizedWhenInUse);
        GpsSpeedModel model;
        QSignalSpy authorizedChanged(&model, &GpsSpeedModel::authorizedChanged);

        model.start();
        QVERIFY(!model.authorized());
        QCOMPARE(platform.location->requests(), QStringList{QStringLiteral("whenInUse")});

        // The answer to the prompt arrives through the clock, so until this step only the question
        // itself is on record. The updates then begin without a second start().
        platform.clock->advance(0);
        QVERIFY(model.authorized());
        QCOMPARE(authorizedChanged.count(), 1);
        QCOMPARE(lastRequest(platform), QStringLiteral("start:best"));
    }

    void refusedAccessNeitherAsksNorStarts_data()
    {
        QTest::addColumn<Authorization>("authorization");
        QTest::newRow("denied") << Authorization::Denied;
        QTest::newRow("restricted") << Authorization::Restricted;
    }

    void refusedAccessNeitherAsksNorStarts()
    {
        QFETCH(Authorization, authorization);
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(authorization);
        GpsSpeedModel model;
        model.start();
        // A repeated start must not turn a refusal into a new prompt either.
        model.start();
        QVERIFY(!model.authorized());
        QVERIFY(platform.location->requests().isEmpty());
        QVERIFY(!platform.location->isPromptOpen());
    }

    void showsTheLastValidSpeed_data()
    {
        // The speed of a second fix in m/s, and the text shown after it.
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("shown");
        // Each after a first fix of 10 m/s (36 km/h).
        QTest::newRow("unknown speed keeps it") << -1.0 << QStringLiteral("36 km/h");
        QTest::newRow("not a number keeps it") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("36 km/h");
        QTest::newRow("infinite keeps it") << std::numeric_limits<double>::infinity() << QStringLiteral("36 km/h");
        QTest::newRow("standing still") << 0.0 << QStringLiteral("0 km/h");
        // Minus zero is not less than zero, so a check for negative speeds lets it through as a
        // valid one.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0 km/h");
        // 13.9 * 3.6 = 50.04, shown as 50.
        QTest::newRow("13.9 m/s") << 13.9 << QStringLiteral("50 km/h");
        QTest::newRow("0.504 km/h rounds up") << 0.14 << QStringLiteral("1 km/h");
        QTest::newRow("0.468 km/h rounds down") << 0.13 << QStringLiteral("0 km/h");
    }

    void showsTheLastValidSpeed()
    {
        QFETCH(double, speed);
        QFETCH(QString, shown);

        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedAlways);
        GpsSpeedModel model;
        model.start();
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 10));
        QCOMPARE(model.speedKmh(), std::optional<double>(36));

        // Watching begins after the first fix, so only the second one is counted. A speed that is
        // kept must send no signal.
        QSignalSpy changed(&model, &GpsSpeedModel::speedKmhChanged);
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, speed));
        QCOMPARE(model.speedText(), shown);
        QCOMPARE(changed.count(), shown == QStringLiteral("36 km/h") ? 0 : 1);
        // Comparing with 0 cannot tell -0.0 from 0.0, so the sign bit is checked by itself.
        QVERIFY(!std::signbit(*model.speedKmh()));
    }

    void stoppingKeepsTheSpeedAndStartingAgainResumes()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        GpsSpeedModel model;
        model.start();
        model.start();
        // The second start() while updates run adds no request.
        QCOMPARE(platform.location->requests(), QStringList{QStringLiteral("start:best")});
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 5));

        model.stopUpdatingLocation();
        QCOMPARE(lastRequest(platform), QStringLiteral("stop"));
        // This fix comes after the stop and must be ignored: the 5 m/s from before stay on show as
        // 18 km/h, not 36.
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 10));
        QCOMPARE(model.speedText(), QStringLiteral("18 km/h"));

        model.start();
        QCOMPARE(lastRequest(platform), QStringLiteral("start:best"));
        // Until a new fix arrives, the restarted model goes on showing the old speed.
        QCOMPARE(model.speedText(), QStringLiteral("18 km/h"));
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 10));
        QCOMPARE(model.speedText(), QStringLiteral("36 km/h"));
    }

    void withdrawnAccessHidesButKeepsTheSpeed()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        GpsSpeedModel model;
        model.start();
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 5));

        platform.location->presetAuthorization(Authorization::Denied);
        QVERIFY(!model.authorized());
        // The value outlasts the withdrawal; authorized() is what tells that it should not be
        // shown.
        QCOMPARE(model.speedKmh(), std::optional<double>(18));

        // Allowed again in the device's settings: updates resume without another start().
        platform.location->clearRequests();
        platform.location->presetAuthorization(Authorization::AuthorizedAlways);
        QVERIFY(model.authorized());
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 10));
        QCOMPARE(model.speedText(), QStringLiteral("36 km/h"));
    }

    void outlivesThePlatform()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        GpsSpeedModel model;
        model.start();
        // From here on the model has no installed platform to turn to. Stopping and starting must
        // still return, and the authorization it last knew stays.
        Platform::uninstall();
        model.stopUpdatingLocation();
        model.start();
        QVERIFY(model.authorized());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(GpsSpeedModelTest)
#include "tst_gps_speed_model.moc"
