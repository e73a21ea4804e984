/*
 * Checks how the ride log is shown as rows. The line functions of RideLogModel are called directly
 * with made-up rides, while the model tests write a log into the settings of the signed-in rider
 * and then create a model, which reads it. init() gives each test its own platform, English texts
 * and a new account, so the log has to be stored after it and before the model is made.
 */
#include "RideLogModel.h"
#include "TestRunner.h"

#include "engine/RideLog.h"

#include "backend/local/LocalAuth.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Takes the distance first and the duration second, and swaps them for RideRecord. The top speed
// is in metres per second. The start is the same for each ride made here.
RideRecord shownRide(double distance, double seconds, double maxSpeed = 0)
{
    return {QDateTime(QDate(2026, 5, 3), QTime(14, 7), Qt::UTC), seconds, distance, maxSpeed};
}

} // namespace

class RideLogViewTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    QString rider;

    // Stores `rides` as the signed-in rider's log.
    void store(const QList<RideRecord> &rides)
    {
        // Writes the setting directly instead of through RideLog::add(), so the order given here
        // is the order stored.
        p.settings->setValue(RideLog::keyFor(rider), RideLog::encode(rides));
    }

private Q_SLOTS:
    void init()
    {
        // The platform comes first: the language and the account are set on it, and a new one
        // knows neither.
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        rider = awaitTask(p.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123"))).uid;
    }

    void aRowShowsDistanceDurationAndSpeeds_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("maxSpeed");
        QTest::addColumn<QString>("distanceLine");
        QTest::addColumn<QString>("speedLine");
        // 1530 s are 25.5 minutes and are cut to 25. 12345.6 m in 1530 s are about 8.07 m/s, or 29
        // km/h, and 13.9 m/s are 50.04 km/h.
        QTest::newRow("a ride of 25 minutes") << 12345.6 << 1530.0 << 13.9 << QStringLiteral("12.3 km · 25 min")
                                              << QStringLiteral("Avg  29 km/h · Max  50 km/h");
        QTest::newRow("40 seconds count as a minute") << 300.0 << 40.0 << 8.0 << QStringLiteral("0.3 km · 1 min")
                                                      << QStringLiteral("Avg  27 km/h · Max  29 km/h");
        // Without a duration the average is given as 0 instead of dividing by zero, and the time
        // still reads 1 min.
        QTest::newRow("no duration: no average") << 500.0 << 0.0 << 5.0 << QStringLiteral("0.5 km · 1 min")
                                                 << QStringLiteral("Avg  0 km/h · Max  18 km/h");
    }

    void aRowShowsDistanceDurationAndSpeeds()
    {
        QFETCH(double, distance);
        QFETCH(double, seconds);
        QFETCH(double, maxSpeed);
        QFETCH(QString, distanceLine);
        QFETCH(QString, speedLine);
        const RideRecord record = shownRide(distance, seconds, maxSpeed);
        QCOMPARE(RideLogModel::distanceLine(record), distanceLine);
        QCOMPARE(RideLogModel::speedLine(record), speedLine);
    }

    void theSpeedsReadInGermanWithTheFullStop()
    {
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(RideLogModel::speedLine(shownRide(12345.6, 1530, 13.9)), QStringLiteral("Ø  29 km/h · Höchstens  50 km/h"));
        QCOMPARE(RideLogModel::distanceLine(shownRide(12345.6, 1530, 13.9)), QStringLiteral("12,3 km · 25 min"));
        // Only month and year are looked for, so the test does not depend on how the rest of the
        // line is written.
        QCOMPARE(RideLogModel::startedLine(shownRide(1, 1)).contains(QStringLiteral("Mai 2026")), true);
    }

    void theModelListsTheLogNewestFirstAndDeletesIt()
    {
        // The rides share one start time, so the rows are told apart by distance and have to
        // follow the stored order.
        store({shownRide(3000, 600), shownRide(2000, 400), shownRide(1000, 200)});
        RideLogModel model;
        // Watches the signals and indexes of the model from here on and reports a broken rule as a
        // test failure. It has to exist before clear() changes the rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0), RideLogModel::DistanceLineRole).toString(), QStringLiteral("3.0 km · 10 min"));
        QCOMPARE(model.data(model.index(2), RideLogModel::DistanceLineRole).toString(), QStringLiteral("1.0 km · 3 min"));
        QVERIFY(model.data(model.index(0), RideLogModel::StartedLineRole).toString().contains(QStringLiteral("2026")));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!p.settings->value(RideLog::keyFor(rider)).isValid());
        // A second model reads the settings anew, so it would show the rides again if clear() had
        // emptied just the rows of the first.
        RideLogModel reopened;
        QCOMPARE(reopened.rowCount(), 0);
    }

    void anUnreadableLogShowsNoRows()
    {
        p.settings->setValue(RideLog::keyFor(rider), QStringLiteral("garbage|x\n"));
        RideLogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RideLogViewTest)
#include "tst_ride_log_view.moc"
