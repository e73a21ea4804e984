/*
 * Drives the model behind the button that shares a rider's location, with a fake location source
 * and a scripted answer in place of the server. A share first gets a fix; with 0 minutes the
 * position leaves through a signal, otherwise it goes to the backend function, whose answer sets
 * the end of the live share. From then on the model sends further positions in rounds until that
 * end. Tests move the test clock and then let the event loop run, because the rounds are started
 * from there. The last test covers the text that announces a share in the chat.
 */
#include "TestRunner.h"

#include "location/LiveShareAnnouncement.h"
#include "location/LocationShareModel.h"

#include "backend/local/LocalFunctions.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Authorization = LocationService::Authorization;

namespace {

constexpr qint64 shareMinuteMs = 60'000;

// "shareFriendLocation" answering `answer` (a dictionary, or anything else).
void answerShare(TestPlatform &p, const QVariant &answer)
{
    // The answer is copied into the handler, so each call gets the same value, with the same end,
    // until answerShare is called again.
    p.functions->setHandler("shareFriendLocation",
                            LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
}

} // namespace

class LocationShareModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // The fix carries the test clock's present time, so it has to be made after the platform is
    // installed.
    LocationFix here() const { return p.location->fixNow(51.34, 12.37, 8, 0); }

    // Counts attempts, not successes: a call made to fail with failNext is in the number too.
    int shares() const { return int(p.functions->callsTo("shareFriendLocation").size()); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(here()));
        // By default a share is granted for 60 minutes from now; tests that need another end or a
        // broken answer replace the handler.
        answerShare(p, QVariantMap{{"expiresAt", p.clock->nowMs() + 60 * shareMinuteMs}});
    }

    void cleanup()
    {
        // Cancelled sleeps wake from the event loop: let them end before the platform goes.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Platform::uninstall();
    }

    void sendingOnceHandsThePositionToTheChatAlone()
    {
        LocationShareModel model;
        QSignalSpy located(&model, &LocationShareModel::located);
        QSignalSpy failed(&model, &LocationShareModel::failed);
        // 0 minutes means sending once. The position comes out in the located signal, and the
        // backend function is not called at all.
        awaitTask(model.runShare(0));
        QCOMPARE(located.count(), 1);
        QCOMPARE(located.first().at(0).toDouble(), 51.34);
        QCOMPARE(located.first().at(1).toDouble(), 12.37);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(shares(), 0);
        QVERIFY(!model.busy());
        QVERIFY(!model.live());
    }

    // Every failure ends in the one text and leaves the button usable.
    void everyFailureReportsTheSameText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("servicesOn");
        QTest::addColumn<int>("authorization");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("callFails");

        const int allowed = int(Authorization::AuthorizedWhenInUse);
        // The end is given as a number. The row with the same digits as text must fail, so the
        // type of the value counts and not whether it could be converted.
        const QVariant future(QVariantMap{{"expiresAt", 1'767'300'000'000.0}});
        QTest::newRow("once with location services off") << 0 << false << allowed << future << false;
        QTest::newRow("live with access denied") << 60 << true << int(Authorization::Denied) << future << false;
        QTest::newRow("live whose call fails") << 60 << true << allowed << future << true;
        QTest::newRow("live answered with an end as text") << 60 << true << allowed << QVariant(QVariantMap{{"expiresAt", "1767300000000"}}) << false;
        QTest::newRow("live answered without an end") << 60 << true << allowed << QVariant(QVariantMap{}) << false;
        // 42 is no dictionary, so there is no place where an end could be looked up.
        QTest::newRow("live answered with no dictionary") << 15 << true << allowed << QVariant(42) << false;
    }

    void everyFailureReportsTheSameText()
    {
        QFETCH(int, minutes);
        QFETCH(bool, servicesOn);
        QFETCH(int, authorization);
        QFETCH(QVariant, answer);
        QFETCH(bool, callFails);

        p.setLanguage("en");
        p.location->setServicesEnabled(servicesOn);
        p.location->presetAuthorization(Authorization(authorization));
        answerShare(p, answer);
        // The handler would give a good answer; the failure takes its place for the next call, so
        // this row tests the call and not the answer.
        if (callFails)
            p.functions->failNext(BackendCode::Unavailable);
        LocationShareModel model;
        QSignalSpy failed(&model, &LocationShareModel::failed);
        QSignalSpy located(&model, &LocationShareModel::located);
        QSignalSpy live(&model, &LocationShareModel::liveStarted);
        model.share(minutes);
        // share returns before the work is done, and busy turning false marks its end. The signals
        // are counted after that, so a second or late failure report would show.
        QTRY_VERIFY(!model.busy());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Could not determine your location. Please turn on location services."));
        // The sum is 0 only if neither signal came: a failed share must not also report success.
        QCOMPARE(located.count() + live.count(), 0);
        QVERIFY(!model.live());
        QCOMPARE(model.liveUntil(), 0.0);
    }

    // Without any location source no switch could help: the rider is told that, and nothing is sent.
    void aDeviceWithoutLocationSourceSaysSo_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::newRow("send once") << 0;
        QTest::newRow("share live") << 60;
    }

    void aDeviceWithoutLocationSourceSaysSo()
    {
        QFETCH(int, minutes);
        p.setLanguage("en");
        // Removing the source differs from switching the services off: the text must not send the
        // rider to a switch that would not help.
        p.location->removeSource();
        LocationShareModel model;
        QSignalSpy failed(&model, &LocationShareModel::failed);
        model.share(minutes);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("This device has no location source."));
        QVERIFY(p.functions->callsTo("shareFriendLocation").isEmpty());
    }

    void aLiveShareSendsItsMinutesAndThenRoundsFifteenSecondsApart()
    {
        // The end is fixed once, before the clock moves, and the handler repeats it for the later
        // rounds, so they do not push it back.
        const qint64 end = p.clock->nowMs() + 60 * shareMinuteMs;
        answerShare(p, QVariantMap{{"expiresAt", end}});
        LocationShareModel model;
        QSignalSpy live(&model, &LocationShareModel::liveStarted);
        awaitTask(model.runShare(60));
        QCOMPARE(live.count(), 1);
        QCOMPARE(live.first().first().toDouble(), double(end));
        QVERIFY(model.live());
        const QVariantMap start = p.functions->callsTo("shareFriendLocation").first().data;
        QCOMPARE(start.value("durationMinutes").toLongLong(), 60);
        // toLongLong would also accept a double or a text, so the type is checked apart: the
        // minutes leave as a 64-bit integer.
        QCOMPARE(start.value("durationMinutes").typeId(), int(QMetaType::LongLong));
        QCOMPARE(start.value("location").toMap().value("accuracy").toDouble(), 8.0);

        // One millisecond short of the pause nothing may be sent. processEvents gives a round that
        // came too early the chance to show itself.
        p.clock->advance(LocationShareModel::updatePauseMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(shares(), 1);
        p.clock->advance(1);
        QTRY_COMPARE(shares(), 2);
        // The rounds carry the location alone. Leaving the minutes out is what makes the call an
        // update and not a new share.
        QCOMPARE(p.functions->callsTo("shareFriendLocation").last().data.keys(), QStringList{"location"});
        p.clock->advance(LocationShareModel::updatePauseMs);
        QTRY_COMPARE(shares(), 3);

        // Hidden (the rider left the chat): no rounds; shown again: they go on.
        model.setShown(false);
        p.clock->advance(4 * LocationShareModel::updatePauseMs);
        QCoreApplication::processEvents();
        QCOMPARE(shares(), 3);
        model.setShown(true);
        // Four pauses went by while hidden, but one call follows and not five: missed rounds are
        // not made up.
        p.clock->advance(LocationShareModel::updatePauseMs);
        QTRY_COMPARE(shares(), 4);

        // A failed round is silent and the rounds go on.
        p.functions->failNext(BackendCode::Unavailable);
        p.clock->advance(LocationShareModel::updatePauseMs);
        // The failed attempt is counted, hence 5; the 6 below shows that the next round still
        // came.
        QTRY_COMPARE(shares(), 5);
        p.clock->advance(LocationShareModel::updatePauseMs);
        QTRY_COMPARE(shares(), 6);

        // At the end the symbol turns back and the rounds stop.
        QSignalSpy liveChanged(&model, &LocationShareModel::liveChanged);
        // Nine pauses have passed by now, the four hidden ones included. Taking the rest from the
        // clock lands exactly on the end, whatever length the pause has.
        p.clock->advance(end - p.clock->nowMs());
        QVERIFY(!model.live());
        QCOMPARE(liveChanged.count(), 1);
        // Counted after the end, so the test does not lay down how many calls the long leap itself
        // may cause, only that none follow.
        const int before = shares();
        p.clock->advance(4 * LocationShareModel::updatePauseMs);
        QCoreApplication::processEvents();
        QCOMPARE(shares(), before);
    }

    void anEndAlreadyPassedIsReportedButSendsNothing()
    {
        // The end lies 1 ms before now. The model still reports it as the server's answer, but it
        // does not go live, and the starting call remains the only one.
        const qint64 past = p.clock->nowMs() - 1;
        answerShare(p, QVariantMap{{"expiresAt", past}});
        LocationShareModel model;
        QSignalSpy live(&model, &LocationShareModel::liveStarted);
        awaitTask(model.runShare(15));
        QCOMPARE(live.count(), 1);
        QCOMPARE(live.first().first().toDouble(), double(past));
        QVERIFY(!model.live());
        p.clock->advance(4 * LocationShareModel::updatePauseMs);
        QCoreApplication::processEvents();
        QCOMPARE(shares(), 1);
    }

    // A fix that never comes ends after 20 s: the button is usable again.
    void theButtonNeverStaysBusy()
    {
        // No answer is set, so the request for a fix stays open until the model gives up.
        p.location->setRequestAnswer(std::nullopt);
        LocationShareModel model;
        QSignalSpy failed(&model, &LocationShareModel::failed);
        model.share(60);
        QVERIFY(model.busy());
        // A second tap while busy starts nothing.
        model.share(0);
        // The whole waiting time passes at once on the test clock; no real seconds are spent.
        p.clock->advance(CurrentLocationOnce::timeoutMs);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(failed.count(), 1);
        // The fix comes before the call, so without a fix the backend hears nothing.
        QCOMPARE(shares(), 0);
    }

    void theAnnouncementNamesTheEndAsATimeOfDay()
    {
        // The time is built as local time and turned into milliseconds; read back in the same zone
        // it is 14:30 again, so the test holds in any time zone.
        const QDateTime end(QDate(2026, 1, 1), QTime(14, 30));
        p.setLanguage("de");
        QCOMPARE(liveShareAnnouncement(double(end.toMSecsSinceEpoch())),
                 QStringLiteral("📍 Ich teile meinen Live-Standort bis 14:30 (Freunde-Karte)."));
        p.setLanguage("en");
        const QString english = liveShareAnnouncement(double(end.toMSecsSinceEpoch()));
        // In English 14:30 becomes 2:30. Start and end are checked apart, which leaves open how
        // the locale writes the day half between them.
        QVERIFY2(english.startsWith(QStringLiteral("📍 I am sharing my live location until 2:30")), qPrintable(english));
        QVERIFY(english.endsWith(QStringLiteral(" (friends map).")));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocationShareModelTest)
#include "LocationShareModelTest.moc"
