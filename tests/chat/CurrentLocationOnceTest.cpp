/*
 * Checks how a one-shot position fetch ends: with a fix, with nothing after its time-out, or with
 * nothing early because permission, the location services or a fetch already waiting rule it out.
 * Each test scripts the fake location service, starts fetch() inside a TaskProbe and moves the
 * test clock by hand, so time limits are tested without real waiting. The script has to be in
 * place before fetch() starts, because the fetch may ask the service right away. The requests
 * recorded by the fake show what the device was asked for.
 */
#include "TestRunner.h"

#include "location/CurrentLocationOnce.h"

#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

using Authorization = LocationService::Authorization;

class CurrentLocationOnceTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    LocationFix here() const { return p.location->fixNow(52.52, 13.405, 5, 0); }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so a preset permission or a recorded
    // request does not leak into the next one.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void aGrantedFetchResumesWithTheFix()
    {
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(here()), 3000);
        CurrentLocationOnce once;
        TaskProbe<std::optional<LocationFix>> fetch(once.fetch());
        p.clock->advance(3000);
        // The fetch must have resumed by the time advance() returns, as the test does not wait any
        // further.
        QVERIFY(fetch.isDone());
        QCOMPARE(fetch.value()->latitude, 52.52);
        QVERIFY(!once.fetching());
        // The time-out was stopped: nothing happens when its time comes.
        p.clock->advance(CurrentLocationOnce::timeoutMs);
        QCOMPARE(p.location->requests(), QStringList{"location:best"});
    }

    void noAnswerEndsAfterTwentySecondsAndALateFixIsIgnored()
    {
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(std::nullopt);
        CurrentLocationOnce once;
        int resumed = 0;
        // The lambda has no captures and takes pointers instead: a coroutine copies its parameters
        // into its frame, while captures would die with the temporary lambda as soon as this
        // statement ends.
        TaskProbe<std::optional<LocationFix>> fetch([](CurrentLocationOnce *o, int *count) -> QCoro::Task<std::optional<LocationFix>> {
            auto fix = co_await o->fetch();
            ++*count;
            co_return fix;
        }(&once, &resumed));
        // One millisecond short of the limit the fetch still waits; the next advance(1) reaches it
        // exactly.
        p.clock->advance(CurrentLocationOnce::timeoutMs - 1);
        QVERIFY(!fetch.isDone());
        p.clock->advance(1);
        QVERIFY(fetch.isDone());
        QVERIFY(!fetch.value().has_value());
        p.location->answerPendingRequests(LocationOutcome(here()));
        // A count of 2 would mean that the late fix resumed the waiting coroutine again.
        QCOMPARE(resumed, 1);
    }

    void aSecondFetchWhileOneWaitsGetsNoneAndLeavesTheFirst()
    {
        p.location->presetAuthorization(Authorization::AuthorizedAlways);
        p.location->setRequestAnswer(std::nullopt);
        CurrentLocationOnce once;
        TaskProbe<std::optional<LocationFix>> first(once.fetch());
        // Uses the same object on purpose: the second fetch ends at once with nothing, and the
        // later answer still goes to the first.
        TaskProbe<std::optional<LocationFix>> second(once.fetch());
        QVERIFY(second.isDone());
        QVERIFY(!second.value().has_value());
        QVERIFY(!first.isDone());
        p.location->answerPendingRequests(LocationOutcome(here()));
        QVERIFY(first.isDone());
        QVERIFY(first.value().has_value());
    }

    void permissionDecidesBeforeAnyRequest_data()
    {
        QTest::addColumn<int>("authorization");
        QTest::addColumn<bool>("servicesOn");
        QTest::addColumn<int>("promptAnswer"); // -1: no prompt is answered
        QTest::addColumn<bool>("located");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("denied ends at once") << int(Authorization::Denied) << true << -1 << false << QStringList();
        QTest::newRow("restricted ends at once") << int(Authorization::Restricted) << true << -1 << false << QStringList();
        QTest::newRow("services off ask nothing") << int(Authorization::NotDetermined) << false << -1 << false << QStringList();
        QTest::newRow("undecided, granted") << int(Authorization::NotDetermined) << true << int(Authorization::AuthorizedWhenInUse)
                                            << true << QStringList{"whenInUse", "location:best"};
        QTest::newRow("undecided, refused") << int(Authorization::NotDetermined) << true << int(Authorization::Denied) << false
                                            << QStringList{"whenInUse"};
    }

    void permissionDecidesBeforeAnyRequest()
    {
        QFETCH(int, authorization);
        QFETCH(bool, servicesOn);
        QFETCH(int, promptAnswer);
        QFETCH(bool, located);
        QFETCH(QStringList, requests);
        p.location->presetAuthorization(Authorization(authorization));
        p.location->setServicesEnabled(servicesOn);
        // The value -1 leaves the prompt setting alone; other values are cast back to an
        // authorization.
        if (promptAnswer >= 0)
            p.location->setPromptAnswer(Authorization(promptAnswer));
        p.location->setRequestAnswer(LocationOutcome(here()));
        CurrentLocationOnce once;
        TaskProbe<std::optional<LocationFix>> fetch(once.fetch());
        // Runs what is due now without letting time pass, so a row cannot end through the
        // time-out.
        p.clock->advance(0);
        QVERIFY(fetch.isDone());
        QCOMPARE(fetch.value().has_value(), located);
        QCOMPARE(p.location->requests(), requests);
    }

    void anUnansweredPromptTimesOut()
    {
        // Nothing is preset here, so the fetch has to open the prompt itself, and the time-out
        // also covers the wait for its answer.
        CurrentLocationOnce once;
        TaskProbe<std::optional<LocationFix>> fetch(once.fetch());
        QVERIFY(p.location->isPromptOpen());
        p.clock->advance(CurrentLocationOnce::timeoutMs);
        QVERIFY(fetch.isDone());
        QVERIFY(!fetch.value().has_value());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(CurrentLocationOnceTest)
#include "CurrentLocationOnceTest.moc"
