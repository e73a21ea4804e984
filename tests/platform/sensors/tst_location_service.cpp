/*
 * Tests the fake location service, which stands in for a phone's location system on a test clock:
 * permission prompts, continuous updates to several consumers, one-shot requests, and the replay
 * of recorded tracks. Consumers hold a stream from startUpdates(), and the service merges their
 * wishes into one demand on the device. Fixes reach the streams from pushFix(), from a replay, or
 * from a resting position sent at intervals. Because time moves only through clock.advance(),
 * tests can state to the millisecond when a fix is due. The last tests cover the track parser and
 * the distance between two fixes.
 */
#include "sensors/RecordingFormat.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Authorization = LocationService::Authorization;
using ErrorCode = LocationError::Code;

// Lets the error code be a column in a test table, where values are stored in a QVariant.
Q_DECLARE_METATYPE(LocationError::Code)

namespace {

// What a stream received, and the clock's uptime when it did.
struct Received
{
    // Kept apart from the fix's own uptimeMs, because the two differ when a fix is delivered late.
    qint64 atUptimeMs = 0;
    LocationFix fix;
};

// Gathers what one stream emits, in order. The connections capture this object's address, so it
// must not be copied or moved, and it has to exist for as long as the stream may emit.
class LocationCollector
{
public:
    LocationCollector(LocationUpdates &stream, const Clock &clock)
    {
        QObject::connect(&stream, &LocationUpdates::positionUpdated, &stream,
                         [this, &clock](const LocationFix &fix) { received.append({clock.uptimeMs(), fix}); });
        QObject::connect(&stream, &LocationUpdates::failed, &stream,
                         [this](const LocationError &error) { errors.append(error); });
    }

    QList<Received> received;
    QList<LocationError> errors;
};

// A fix where an error was expected throws, so the test fails with that reason and no made-up code
// is compared.
ErrorCode errorCodeOf(const LocationOutcome &outcome)
{
    const auto *error = std::get_if<LocationError>(&outcome);
    if (!error)
        throw std::logic_error("expected an error, got a fix");
    return error->code;
}

// Returns the line the parser complained about, with 0 for the file as a whole, or -1 when the
// text was accepted. No row expects -1, so a track wrongly accepted always fails.
int locationParseErrorLine(const QByteArray &text)
{
    try {
        LocationTrack::parse(text);
    } catch (const RecordingFormatError &error) {
        return error.line();
    }
    return -1;
}

// A busy event loop: every timer of `inner` fires `lateMs` after it was due.
class LateTimersClock final : public Clock
{
public:
    LateTimersClock(TestClock &inner, qint64 lateMs) : m_inner(inner), m_lateMs(lateMs) {}

    // Both readings pass through unchanged; the timers alone are late. A callback can therefore
    // find out from the clock that it was called after its time.
    qint64 nowMs() const override { return m_inner.nowMs(); }
    qint64 uptimeMs() const override { return m_inner.uptimeMs(); }
    TimerHandle schedule(qint64 delayMs, std::function<void()> callback) override
    {
        // A delay of 1000 with a lateness of 40 is handed on as 1040.
        return m_inner.schedule(delayMs + m_lateMs, std::move(callback));
    }
    TimerHandle repeat(qint64 intervalMs, std::function<void()> tick) override
    {
        // No lateness is added to repeating ticks.
        return m_inner.repeat(intervalMs, std::move(tick));
    }

private:
    // A reference, so the inner clock has to outlive this one.
    TestClock &m_inner;
    qint64 m_lateMs;
};

} // namespace

class LocationServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void permissionPromptsFollowThePhonesRules_data()
    {
        QTest::addColumn<bool>("servicesEnabled");
        QTest::addColumn<Authorization>("preset");
        QTest::addColumn<bool>("askAlways");
        // In the rows without a prompt this answer differs from the expected result, so a prompt
        // shown by mistake would change the outcome and be noticed.
        QTest::addColumn<Authorization>("riderAnswer");
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<Authorization>("decided");

        QTest::newRow("undecided, when in use granted") << true << Authorization::NotDetermined << false
                                                       << Authorization::AuthorizedWhenInUse << true
                                                       << Authorization::AuthorizedWhenInUse;
        QTest::newRow("undecided, refused") << true << Authorization::NotDetermined << false << Authorization::Denied
                                            << true << Authorization::Denied;
        QTest::newRow("when in use, always granted") << true << Authorization::AuthorizedWhenInUse << true
                                                     << Authorization::AuthorizedAlways << true
                                                     << Authorization::AuthorizedAlways;
        // The prompt appears but the answer leaves the status as it was. This is the row for which
        // an announcement without a change matters.
        QTest::newRow("when in use, rider keeps when in use")
            << true << Authorization::AuthorizedWhenInUse << true << Authorization::AuthorizedWhenInUse << true
            << Authorization::AuthorizedWhenInUse;
        QTest::newRow("when in use is not asked for when in use again")
            << true << Authorization::AuthorizedWhenInUse << false << Authorization::Denied << false
            << Authorization::AuthorizedWhenInUse;
        // The request asks for more than before, yet a refusal is final for the app: no prompt
        // opens and the status stays.
        QTest::newRow("denied is not asked again") << true << Authorization::Denied << true
                                                   << Authorization::AuthorizedAlways << false << Authorization::Denied;
        QTest::newRow("restricted is not asked") << true << Authorization::Restricted << false
                                                 << Authorization::AuthorizedWhenInUse << false
                                                 << Authorization::Restricted;
        // The status stays undecided and is not turned into a refusal, so the question can still
        // be asked once services are on.
        QTest::newRow("services off: nobody is asked") << false << Authorization::NotDetermined << false
                                                       << Authorization::AuthorizedWhenInUse << false
                                                       << Authorization::NotDetermined;
    }

    void permissionPromptsFollowThePhonesRules()
    {
        QFETCH(bool, servicesEnabled);
        QFETCH(Authorization, preset);
        QFETCH(bool, askAlways);
        QFETCH(Authorization, riderAnswer);
        QFETCH(bool, prompted);
        QFETCH(Authorization, decided);

        TestClock clock;
        FakeLocationService location(clock);
        location.setServicesEnabled(servicesEnabled);
        // Set before the spy exists, so the change made by the preset is not counted as an answer.
        location.presetAuthorization(preset);
        location.setPromptAnswer(riderAnswer);
        QSignalSpy changed(&location, &LocationService::authorizationChanged);

        if (askAlways)
            location.requestAlwaysAuthorization();
        else
            location.requestWhenInUseAuthorization();

        // Whoever asked must be out of its request before the answer reaches it.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(location.isPromptOpen(), prompted);
        // Advancing by zero runs what is due now. The prompt's answer was queued that way, which
        // is why nothing had been announced before this line.
        clock.advance(0);

        QCOMPARE(location.authorization(), decided);
        QCOMPARE(location.isPromptOpen(), false);
        // An answer is announced even when it changes nothing: the caller waits for it.
        QCOMPARE(changed.count(), prompted ? 1 : 0);
        // The first argument of the first emission.
        if (prompted)
            QCOMPARE(changed.first().first().value<Authorization>(), decided);
        // The request is recorded in each row, including those where no prompt opened.
        QCOMPARE(location.requests(), QStringList{askAlways ? QStringLiteral("always") : QStringLiteral("whenInUse")});
    }

    void aPromptWithoutAnAnswerStaysOpenUntilTheRiderAnswers()
    {
        TestClock clock;
        FakeLocationService location(clock);
        QSignalSpy changed(&location, &LocationService::authorizationChanged);

        // No prompt answer was set beforehand, so the prompt opens and waits, however far the
        // clock moves.
        location.requestWhenInUseAuthorization();
        clock.advance(60'000);
        QVERIFY(location.isPromptOpen());
        QCOMPARE(changed.count(), 0);

        location.answerOpenPrompt(Authorization::AuthorizedWhenInUse);
        QVERIFY(!location.isPromptOpen());
        QCOMPARE(location.authorization(), Authorization::AuthorizedWhenInUse);
        QCOMPARE(changed.count(), 1);

        // A change in the device's settings is announced only when it differs.
        location.presetAuthorization(Authorization::AuthorizedWhenInUse);
        // The line before repeats the current status and adds nothing; this one changes it, so the
        // count goes from 1 to 2.
        location.presetAuthorization(Authorization::Denied);
        QCOMPARE(changed.count(), 2);
    }

    // Follows the demand on the device as consumers come and go. Each change of the merged demand
    // appears as a new start request, and the last consumer's end appears as a stop.
    void eachConsumerGetsItsOwnUpdatesAndTheDeviceRunsForAllOfThem()
    {
        TestClock clock;
        FakeLocationService location(clock);

        auto ride = location.startUpdates({LocationAccuracy::NearestTenMeters, true});
        LocationCollector rideFixes(*ride, clock);
        QCOMPARE(location.requests().last(), QStringLiteral("start:tenMeters:background"));

        // The gauge wants the best accuracy but no background updates. The merged demand takes the
        // finest accuracy from one consumer and the background wish from the other, giving
        // "best:background".
        auto gauge = location.startUpdates({LocationAccuracy::Best, false});
        LocationCollector gaugeFixes(*gauge, clock);
        QCOMPARE(location.requests().last(), QStringLiteral("start:best:background"));

        location.pushFix(location.fixNow(48.2, 16.37, 8, 4));
        QCOMPARE(rideFixes.received.size(), 1);
        QCOMPARE(gaugeFixes.received.size(), 1);

        // The gauge going away leaves the ride's updates running, no finer than the ride asked.
        gauge.reset();
        QCOMPARE(location.requests().last(), QStringLiteral("start:tenMeters:background"));
        location.pushError({ErrorCode::Unknown, QStringLiteral("no signal")});
        QCOMPARE(rideFixes.errors.size(), 1);

        // Stopping ends the updates while the stream object lives on, so the ride's collector is
        // still there to show that the next fix does not arrive.
        ride->stop();
        QVERIFY(!ride->isRunning());
        location.pushFix(location.fixNow(48.2, 16.37, 8, 4));
        QCOMPARE(rideFixes.received.size(), 1);
        // Without a running consumer there is no demand at all, which is different from a demand
        // with low accuracy.
        QCOMPARE(location.updateDemand(), std::nullopt);
        QCOMPARE(location.requests(),
                 (QStringList{QStringLiteral("start:tenMeters:background"), QStringLiteral("start:best:background"),
                              QStringLiteral("start:tenMeters:background"), QStringLiteral("stop")}));
    }

    void aConsumerMayStopAnotherWhileFixesAreDelivered()
    {
        TestClock clock;
        FakeLocationService location(clock);
        auto first = location.startUpdates({});
        auto second = location.startUpdates({});
        int secondFixes = 0;
        // Destroys the second stream in the middle of a delivery. A service that walks its list of
        // streams without checking would next touch a deleted object.
        QObject::connect(first.get(), &LocationUpdates::positionUpdated, [&] { second.reset(); });
        QObject::connect(second.get(), &LocationUpdates::positionUpdated, [&] { ++secondFixes; });

        location.pushFix(location.fixNow(0, 0, 5, 0));

        QVERIFY(!second);
        // Streams are served in the order they were started, so the second is gone before its turn
        // and receives nothing.
        QCOMPARE(secondFixes, 0);
    }

    // Service and stream may be destroyed in either order. A stream left behind reports that it is
    // not running, and stopping it must not reach for the service.
    void updatesOutliveTheirServiceHarmlessly()
    {
        TestClock clock;
        auto location = std::make_unique<FakeLocationService>(clock);
        auto stream = location->startUpdates({});
        location.reset();
        QVERIFY(!stream->isRunning());
        stream->stop();
    }

    void oneShotRequestsAreRefusedAtOnceWithoutAccess_data()
    {
        QTest::addColumn<bool>("servicesEnabled");
        QTest::addColumn<Authorization>("authorization");
        QTest::addColumn<ErrorCode>("expected");

        // Full permission does not help when services are off, and the code differs from Denied so
        // that a caller can tell the two apart.
        QTest::newRow("services off") << false << Authorization::AuthorizedAlways << ErrorCode::Unavailable;
        // A one-shot request does not ask for permission on its own; undecided counts as refused
        // until the app has asked.
        QTest::newRow("undecided") << true << Authorization::NotDetermined << ErrorCode::Denied;
        QTest::newRow("denied") << true << Authorization::Denied << ErrorCode::Denied;
        QTest::newRow("restricted") << true << Authorization::Restricted << ErrorCode::Denied;
    }

    void oneShotRequestsAreRefusedAtOnceWithoutAccess()
    {
        QFETCH(bool, servicesEnabled);
        QFETCH(Authorization, authorization);
        QFETCH(ErrorCode, expected);

        TestClock clock;
        FakeLocationService location(clock);
        location.setServicesEnabled(servicesEnabled);
        location.presetAuthorization(authorization);
        // An answer is ready on purpose: if the access check were missing, the probe would hold a
        // fix and errorCodeOf would throw.
        location.setRequestAnswer(location.fixNow(1, 2, 5, 0));

        TaskProbe<LocationOutcome> probe(location.requestLocation(LocationAccuracy::Best));
        // Finished without the clock having moved, so the refusal comes with the call itself.
        QVERIFY(probe.isDone());
        QCOMPARE(errorCodeOf(probe.value()), expected);
        // A refused request never reaches the device and so leaves no entry.
        QVERIFY(location.requests().isEmpty());
    }

    void oneShotRequestsAreAnsweredAsTheTestSays()
    {
        TestClock clock;
        FakeLocationService location(clock);
        location.presetAuthorization(Authorization::AuthorizedWhenInUse);
        // The arguments are latitude, longitude, accuracy and speed; a speed of -1 stands for one
        // that is not known.
        const LocationFix here = location.fixNow(48.2, 16.37, 65, -1);

        // At once.
        location.setRequestAnswer(here);
        TaskProbe<LocationOutcome> atOnce(location.requestLocation(LocationAccuracy::HundredMeters));
        QVERIFY(atOnce.isDone());
        QCOMPARE(std::get<LocationFix>(atOnce.value()), here);

        // Later: a second request joins the first and both get the one answer.
        location.setRequestAnswer(LocationError{ErrorCode::Unknown, QStringLiteral("no fix")}, 3000);
        TaskProbe<LocationOutcome> first(location.requestLocation(LocationAccuracy::Best));
        clock.advance(1000);
        // Asked 1000 ms into the first one's wait of 3000.
        TaskProbe<LocationOutcome> second(location.requestLocation(LocationAccuracy::Best));
        // Now at 2999 ms, one short of the answer. The next step completes both; a second request
        // with its own wait would have lasted until 4000.
        clock.advance(1999);
        QVERIFY(!first.isDone());
        clock.advance(1);
        QVERIFY(first.isDone());
        QVERIFY(second.isDone());
        QCOMPARE(errorCodeOf(second.value()), ErrorCode::Unknown);

        // Not at all until the test answers.
        location.setRequestAnswer(std::nullopt);
        TaskProbe<LocationOutcome> waiting(location.requestLocation(LocationAccuracy::Best));
        clock.advance(600'000);
        // Ten minutes pass and the request is still open: the fake has no timeout of its own.
        QCOMPARE(location.pendingRequests(), 1);
        location.answerPendingRequests(here);
        QCOMPARE(std::get<LocationFix>(waiting.value()), here);

        // Four entries: the request that joined another is recorded too, though both shared one
        // answer.
        QCOMPARE(location.requests(),
                 (QStringList{QStringLiteral("location:hundredMeters"), QStringLiteral("location:best"),
                              QStringLiteral("location:best"), QStringLiteral("location:best")}));
    }

    // Destroying the service must finish the open requests with Closed, or whoever awaits one
    // would wait for ever.
    void waitingRequestsEndWhenTheServiceGoes()
    {
        TestClock clock;
        auto location = std::make_unique<FakeLocationService>(clock);
        location->presetAuthorization(Authorization::AuthorizedAlways);
        TaskProbe<LocationOutcome> probe(location->requestLocation(LocationAccuracy::Best));

        location.reset();

        QVERIFY(probe.isDone());
        QCOMPARE(errorCodeOf(probe.value()), ErrorCode::Closed);
    }

    void aReplayedFixLandsAtItsOffset()
    {
        TestClock clock;
        FakeLocationService location(clock);
        auto stream = location.startUpdates({});
        LocationCollector fixes(*stream, clock);
        // Starts the replay at an uptime other than zero, so that an offset mistaken for an
        // absolute time would show.
        clock.advance(5000);
        const qint64 startWallMs = clock.nowMs();

        // The first column is the offset in seconds from the start of the replay. Two fixes share
        // 1.5 to check that equal offsets are allowed and keep their order.
        location.replay(LocationTrack::parse("# offset, lat, lon, accuracy, speed[, course]\n"
                                             "0, 48.2000, 16.3700, 8, 0\n"
                                             "1.5, 48.2001, 16.3702, -1, 5.5, 90\n"
                                             "1.5, 48.2002, 16.3704, 250, -1\n"
                                             "4, 48.2003, 16.3706, 12, 6\n"));
        QVERIFY(location.isReplaying());
        // The fix at offset 0 also comes through the clock, not from inside replay().
        clock.advance(0);
        QCOMPARE(fixes.received.size(), 1);
        clock.advance(1499);
        QCOMPARE(fixes.received.size(), 1);
        clock.advance(1);
        // Both fixes at 1.5 s arrive in the same step, bringing the count from 1 to 3.
        QCOMPARE(fixes.received.size(), 3);
        clock.advance(10'000);
        QVERIFY(!location.isReplaying());

        QCOMPARE(fixes.received.size(), 4);
        // The start at 5000 plus the offsets 0, 1500, 1500 and 4000.
        const QList<qint64> expectedUptimes{5000, 6500, 6500, 9000};
        for (int i = 0; i < 4; ++i) {
            const Received &got = fixes.received.at(i);
            QCOMPARE(got.atUptimeMs, expectedUptimes.at(i));
            QCOMPARE(got.fix.uptimeMs, expectedUptimes.at(i));
            // Wall time moves in step with uptime, so the third column of times is the start plus
            // the same offset: 9000 - 5000 = 4000 ms for the last fix.
            QCOMPARE(got.fix.timestampMs, startWallMs + expectedUptimes.at(i) - 5000);
        }
        const LocationFix &second = fixes.received.at(1).fix;
        QCOMPARE(second.latitude, 48.2001);
        // A negative accuracy, the mark of an invalid position, passes through unchanged; judging
        // it is left to the consumer.
        QCOMPARE(second.horizontalAccuracy, -1.0);
        QCOMPARE(second.speed, 5.5);
        QCOMPARE(second.course, 90.0);
        // The track line has no sixth value, and a missing course is reported as -1, not as 0,
        // which would mean north.
        QCOMPARE(fixes.received.at(2).fix.course, -1.0);
    }

    // Recorded motion replays at its own times; a fix that arrives late must still say when it was
    // taken, or a sample recorded after it would look older than it to the fall detector.
    void aReplayedFixLateOnABusyLoopKeepsItsOffset()
    {
        TestClock clock;
        // The service sees the late clock, while the collector reads the inner one, so both the
        // true arrival and the time claimed by the fix can be checked.
        LateTimersClock busy(clock, 40);
        FakeLocationService location(busy);
        auto stream = location.startUpdates({});
        LocationCollector fixes(*stream, clock);
        clock.advance(5000);
        const qint64 startWallMs = clock.nowMs();

        location.replay(LocationTrack::parse("0, 48.2000, 16.3700, 5, 6\n1, 48.2001, 16.3700, 5, 6\n"));
        clock.advance(2000);

        QCOMPARE(fixes.received.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const Received &got = fixes.received.at(i);
            // The fixes arrive at 5040 and 6040 but say 5000 and 6000. The second is 40 ms late,
            // not 80: lateness does not add up from one fix to the next.
            QCOMPARE(got.atUptimeMs, 5040 + 1000 * i);
            QCOMPARE(got.fix.uptimeMs, 5000 + 1000 * i);
            QCOMPARE(got.fix.timestampMs, startWallMs + 1000 * i);
        }
    }

    // The desktop's recorded rides: a position asked for is where the device is now, and the speed
    // of a ride that has ended is never reported.
    void requestsAnswerWhereTheReplayLeftTheDevice()
    {
        TestClock clock;
        FakeLocationService location(clock);
        location.presetAuthorization(Authorization::AuthorizedWhenInUse);
        const LocationTrack ride = LocationTrack::parse("0, 48.2000, 16.3700, 5, 5.8\n"
                                                        "2, 48.2010, 16.3700, 5, 6.4, 10\n");
        // Puts the device at the ride's first point before the ride begins. The point's recorded
        // speed of 5.8 must not show, since nothing is moving yet.
        location.answerRequestsWithCurrentPosition(ride.points.first());
        // The answer has to be there at once, because the clock isn't moved; if it is an error,
        // std::get throws and the test fails.
        const auto ask = [&location] {
            TaskProbe<LocationOutcome> probe(location.requestLocation(LocationAccuracy::Best));
            return std::get<LocationFix>(probe.value());
        };

        const LocationFix beforeTheRide = ask();
        QCOMPARE(beforeTheRide.latitude, 48.2);
        QCOMPARE(beforeTheRide.speed, 0.0);

        location.replay(ride);
        clock.advance(1000);
        const LocationFix riding = ask();
        // Halfway between the two points the answer is still the first one: positions are not
        // interpolated.
        QCOMPARE(riding.latitude, 48.2);
        QCOMPARE(riding.speed, 5.8);
        // The answer is stamped with the time of asking, not with that of the replayed fix one
        // second earlier.
        QCOMPARE(riding.timestampMs, clock.nowMs());

        clock.advance(5000);
        QVERIFY(!location.isReplaying());
        const LocationFix afterTheRide = ask();
        QCOMPARE(afterTheRide.latitude, 48.201);
        // The last point was recorded at 6.4, but the ride is over, so the device is at rest.
        QCOMPARE(afterTheRide.speed, 0.0);
        QCOMPARE(afterTheRide.timestampMs, clock.nowMs());

        // A ride finished before its recording ended leaves the device at rest as well.
        location.replay(ride);
        // Delivers the first point only, so the device stays at 48.2 when the replay is stopped.
        clock.advance(0);
        location.stopReplay();
        QCOMPARE(ask().speed, 0.0);
        QCOMPARE(ask().latitude, 48.2);
    }

    // A phone standing still keeps telling its listeners where it is: an SOS or the speedometer
    // outside a ride has a position, and a ride's replay is the only voice while it runs.
    void aDeviceAtRestSendsItsPositionWhileSomeoneListens()
    {
        TestClock clock;
        FakeLocationService location(clock);
        location.presetAuthorization(Authorization::AuthorizedWhenInUse);
        const LocationTrack ride = LocationTrack::parse("0, 48.2000, 16.3700, 5, 5.8\n"
                                                        "2, 48.2010, 16.3700, 5, 6.4\n");
        location.answerRequestsWithCurrentPosition(ride.points.first());
        // Nobody listens: nothing is measured.
        clock.advance(10'000);
        // No timer is pending at all, so a resting device costs nothing until someone listens.
        QCOMPARE(clock.pendingCount(), 0);

        auto stream = location.startUpdates({});
        LocationCollector fixes(*stream, clock);
        // A new listener gets the position at once and need not wait for a whole interval.
        clock.advance(0);
        QCOMPARE(fixes.received.size(), 1);
        clock.advance(3 * FakeLocationService::restIntervalMs);
        QCOMPARE(fixes.received.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const Received &got = fixes.received.at(i);
            QCOMPARE(got.atUptimeMs, 10'000 + i * FakeLocationService::restIntervalMs);
            QCOMPARE(got.fix.uptimeMs, got.atUptimeMs);
            // 13'000 is the uptime now, 10'000 plus three intervals of 1000 ms. For the first fix
            // this gives the present wall time less 3000 ms; the sum holds only for that interval.
            QCOMPARE(got.fix.timestampMs, clock.nowMs() - (13'000 - got.atUptimeMs));
            QCOMPARE(got.fix.latitude, 48.2);
            QCOMPARE(got.fix.horizontalAccuracy, 5.0);
            QCOMPARE(got.fix.speed, 0.0);
        }

        // A ride: only the recording speaks, then the device rests where it ended.
        fixes.received.clear();
        location.replay(ride);
        clock.advance(2'000);
        QVERIFY(!location.isReplaying());
        // The two recorded fixes and the resting one at the end. Had the resting timer gone on
        // during the two seconds of the ride, there would be more.
        QCOMPARE(fixes.received.size(), 3);
        QCOMPARE(fixes.received.at(1).fix.speed, 6.4);
        // The resting fix follows the last recorded one at the same instant, so listeners learn
        // without delay that the speed is zero.
        QCOMPARE(fixes.received.at(2).atUptimeMs, fixes.received.at(1).atUptimeMs);
        clock.advance(2 * FakeLocationService::restIntervalMs);
        // Three from the ride and one for each of the two intervals since.
        QCOMPARE(fixes.received.size(), 5);
        QCOMPARE(fixes.received.last().fix.latitude, 48.201);
        QCOMPARE(fixes.received.last().fix.speed, 0.0);

        // The last listener gone, the device stops measuring.
        stream.reset();
        // Destroying the stream is enough; the repeating timer must be cancelled with it.
        QCOMPARE(clock.pendingCount(), 0);
    }

    void aBadTrackFileLeavesTheRunningReplayAlone()
    {
        TestClock clock;
        FakeLocationService location(clock);
        auto stream = location.startUpdates({});
        LocationCollector fixes(*stream, clock);
        location.replayFile(QFINDTESTDATA("data/short-ride.csv"));

        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.csv"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second line lacks its speed, so the error comes only after one good line has been
        // read.
        file.write("0, 48.2, 16.37, 8, 0\n1, 48.2, 16.37, 8\n");
        file.close();
        // The whole file has to be parsed before the running replay is touched, or a bad file
        // would stop a good ride halfway.
        QVERIFY_THROWS_EXCEPTION(RecordingFormatError, location.replayFile(bad));
        // A file that cannot be opened is reported with the same exception type as one that cannot
        // be parsed.
        QVERIFY_THROWS_EXCEPTION(RecordingFormatError, location.replayFile(dir.filePath(QStringLiteral("none.csv"))));

        clock.advance(60'000);
        // All five fixes come from the first file: neither failed attempt stopped it or began it
        // again.
        QCOMPARE(fixes.received.size(), 5);
        QCOMPARE(fixes.received.last().fix.speed, 6.1);
    }

    void aNewReplayReplacesTheRunningOne()
    {
        TestClock clock;
        FakeLocationService location(clock);
        auto stream = location.startUpdates({});
        LocationCollector fixes(*stream, clock);
        location.replay(LocationTrack::parse("0,1,1,5,0\n10,1,1,5,0\n"));
        clock.advance(1000);
        // Begins one second in, so its fix at offset 5 is due at 6000, counted from this call and
        // not from the first replay.
        location.replay(LocationTrack::parse("5,2,2,5,0\n"));
        // Runs well past 10 s, where the replaced track's second fix would have arrived as a
        // third.
        clock.advance(20'000);

        QCOMPARE(fixes.received.size(), 2);
        QCOMPARE(fixes.received.at(1).fix.latitude, 2.0);
        QCOMPARE(fixes.received.at(1).atUptimeMs, 6000);

        location.replay(LocationTrack::parse("1,3,3,5,0\n"));
        // Stopped before its fix at 1 s was due, so the count stays at 2.
        location.stopReplay();
        clock.advance(5000);
        QCOMPARE(fixes.received.size(), 2);
    }

    void trackFilesAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("badLine"); // 0: the file as a whole

        // Lines count from 1, blank ones included, so the short line is the third.
        QTest::newRow("too few values") << QByteArray("0,1,1,5,0\n\n1,1,1,5\n") << 3;
        QTest::newRow("too many values") << QByteArray("0,1,1,5,0,90,7\n") << 1;
        // Comments count as lines too, which keeps the number equal to what an editor shows.
        QTest::newRow("not a number") << QByteArray("# header\n0,north,1,5,0\n") << 2;
        // Qt's number parsing accepts "nan" and "inf" as numbers, so being finite needs a check of
        // its own.
        QTest::newRow("not finite") << QByteArray("0,1,1,nan,0\n") << 1;
        QTest::newRow("infinite speed") << QByteArray("0,1,1,5,inf\n") << 1;
        QTest::newRow("negative offset") << QByteArray("-1,1,1,5,0\n") << 1;
        // Offsets may repeat but not fall: 1.9 after 2 would ask for a fix before one already
        // sent.
        QTest::newRow("offset goes back") << QByteArray("0,1,1,5,0\n2,1,1,5,0\n1.9,1,1,5,0\n") << 3;
        QTest::newRow("latitude beyond a pole") << QByteArray("0,90.5,1,5,0\n") << 1;
        QTest::newRow("longitude beyond the date line") << QByteArray("0,1,-180.5,5,0\n") << 1;
        // 1e16 s in milliseconds lies beyond 64 bits: it must not turn into some other time.
        QTest::newRow("offset beyond any recording") << QByteArray("0,1,1,5,0\n1e16,1,1,5,0\n") << 2;
        // The limit is a thousand million seconds, and this is one millisecond more.
        QTest::newRow("offset just beyond the limit") << QByteArray("1000000000.001,1,1,5,0\n") << 1;
        // A course lies below 360, since a full turn is the same as 0; another test accepts 359.5.
        QTest::newRow("course of a full turn") << QByteArray("0,1,1,5,0,360\n") << 1;
        // A track without a single fix is an error of the file as a whole, because no line can be
        // blamed.
        QTest::newRow("only comments") << QByteArray("# nothing\n\n") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void trackFilesAreReadStrictly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, badLine);
        QCOMPARE(locationParseErrorLine(text), badLine);
    }

    void trackFilesAcceptCommentsSpacesAndWindowsLineEnds()
    {
        // The limits themselves are valid: both poles and both ends of the longitude range appear
        // here. The offset 2.0004 s is 2000.4 ms and is kept as 2000.
        const LocationTrack track = LocationTrack::parse("# ride\r\n  0 , 90, -180, 8, 0 \r\n\r\n2.0004,-90,180,-1,-1,359.5\r\n");
        const QList<LocationTrack::Point> expected{{0, 90, -180, 8, 0, -1}, {2000, -90, 180, -1, -1, 359.5}};
        QCOMPARE(track.points, expected);
    }

    void distanceBetweenFixes()
    {
        LocationFix a;
        LocationFix b;
        a.latitude = 48.0;
        b.latitude = 49.0;
        // One degree of latitude on the mean Earth sphere.
        QCOMPARE(qRound(a.distanceTo(b)), 111195);
        // Has to be exactly zero: QCOMPARE's tolerance is relative and allows nothing around 0, so
        // a formula that leaves a rounding residue for equal points would fail.
        QCOMPARE(a.distanceTo(a), 0.0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocationServiceTest)
#include "tst_location_service.moc"
