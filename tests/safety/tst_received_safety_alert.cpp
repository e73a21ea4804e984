/*
 * Drives the router that takes pushes and taps, and the alert object behind the sheet, against a
 * test platform with a hand-advanced clock and recorded backend calls. The router decides which
 * ids and dispatch times to accept, sounds the alarm and remembers ended incidents; the alert
 * marks its incident as ended in that same shared router and polls the backend for its state.
 * Tests that expect polls sign in and install an answer or a failure before componentComplete,
 * because the first poll runs inside that call. Time limits are checked by stepping to 1 ms before
 * the limit and then onto it.
 */
#include "CountdownAudio.h"
#include "ReceivedSafetyAlert.h"
#include "ReceivedSafetyRouter.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingAlarmPlayer.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// 13 ASCII letters and digits, so it meets the router's rule of 10 to 40 characters.
const QString receivedIncident = QStringLiteral("Inc0123456789");
const QString pollFunction = QStringLiteral("getReceivedSafetyAlert");
const QString ackFunction = QStringLiteral("acknowledgeSafetyAlert");

// Creating the account also makes it the current user. Called again after a sign-out, it therefore
// switches to another user, which answerForAnotherRiderIsDropped relies on.
void signInReceiver(TestPlatform &p, const QString &email)
{
    awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123")));
}

// Answers the poll with whatever `answer` holds at the moment of the call.
void answerPollsWith(TestPlatform &p, std::shared_ptr<QVariantMap> answer)
{
    // The lambda holds its own share of the map, so the map lives as long as the handler even when
    // the test passes a temporary. A test that keeps its pointer can change the map later, and the
    // next poll returns the new content.
    p.functions->setHandler(pollFunction, LocalFunctions::PlainHandler(
                                              [answer](const QVariantMap &, const CallContext &) { return QVariant(*answer); }));
}

// Stays suspended until the test advances the clock by 1000 ms, which lets a test act while a call
// is still open. The parameters are taken by value because references could dangle once the
// coroutine has suspended. It serves both as a slow poll and as a slow acknowledgement.
QCoro::Task<QVariant> answerAfterOneSecond(QVariantMap, CallContext)
{
    co_await Platform::current().clock().sleep(1000);
    co_return QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}};
}

// Lets sleeps woken by a cancellation finish, so no coroutine outlives its test.
void drainEvents()
{
    // Two passes, since handling the first batch of events can post new ones, which the second
    // pass picks up.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// init installs a new platform for each data row as well as for each test, so call counts, playing
// alarms and ended incidents do not carry over and the numbers below can be exact.
class ReceivedSafetyAlertTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        // Must come before the uninstall: a coroutine that resumes here may still ask for
        // Platform::current().
        drainEvents();
        Platform::uninstall();
    }

    void routerOpensOnlyWellFormedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("opens");
        // The first four rows fix the length limits: 10 and 40 characters are accepted, 9 and 41
        // are not. The later rows keep to a permitted length, apart from the empty one, so that a
        // single wrong character is what gets them refused.
        QTest::newRow("9 characters") << QStringLiteral("abcdefghi") << false;
        QTest::newRow("10 characters") << QStringLiteral("abcdefghij") << true;
        QTest::newRow("40 characters") << QString(40, u'a') << true;
        QTest::newRow("41 characters") << QString(41, u'a') << false;
        QTest::newRow("hyphen") << QStringLiteral("abcde-fghij") << false;
        // A pattern built on \w would let the underscore through, so this row holds the rule to
        // letters and digits.
        QTest::newRow("underscore") << QStringLiteral("abcde_fghij") << false;
        QTest::newRow("slash") << QStringLiteral("abcde/fghij") << false;
        QTest::newRow("non-ASCII letter") << QStringLiteral("abcdefghijä") << false;
        // In many regular expression engines $ also matches just before a final newline, so a
        // pattern ending in $ would accept this id.
        QTest::newRow("trailing newline") << QStringLiteral("abcdefghij\n") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // Every way in (a tap, a countdown push, a cancellation push) takes only well-formed ids.
    void routerOpensOnlyWellFormedIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, opens);
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        // 30 s ahead is well inside the accepted window, so the result depends on the id alone.
        QCOMPARE(router.soundCountdown(id, QString::number(m_platform.clock->nowMs() + 30'000)), opens);
        QCOMPARE(m_platform.alarmPlayers->playingCount(), opens ? 1 : 0);
        // Attached after the push, so the count below covers only what open does.
        QSignalSpy changed(&router, &ReceivedSafetyRouter::incidentIdChanged);

        router.open(id);

        // A refused id leaves incidentId empty and emits no signal, so nothing bound to it reacts
        // to a malformed tap.
        QCOMPARE(router.incidentId(), opens ? id : QString());
        QCOMPARE(changed.count(), opens ? 1 : 0);
        // A valid tap silences the incident's alarm.
        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
        // stop checks the id as well: a malformed one is not remembered as ended, so junk pushes
        // cannot fill the set that is emptied at its limit.
        router.stop(id);
        QCOMPARE(router.isEnded(id), opens);
    }

    // A push about someone else's incident never stops or shortens the rider's own countdown, not
    // even one whose id is the own alarm's key.
    void receivedPushesNeverTouchTheOwnAlarm_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("the own alarm's key") << CountdownAudio::callerKey;
        QTest::newRow("a valid incident id") << receivedIncident;
    }

    void receivedPushesNeverTouchTheOwnAlarm()
    {
        QFETCH(QString, id);
        CountdownAudio &alarms = CountdownAudio::shared();
        // The rider's own alarm is due to run for 60 s, which is the span the rest of the test
        // measures.
        alarms.start(CountdownAudio::callerKey, 60);
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();

        // If this push took over the own alarm, as the first row tries by using its key, the alarm
        // would end after 5 s instead of 60 s. The clock is moved to exactly that moment before
        // looking.
        router.soundCountdown(id, QString::number(m_platform.clock->nowMs() + 5'000));
        m_platform.clock->advance(5'000);
        QVERIFY(alarms.isPlaying(CountdownAudio::callerKey));
        router.stop(id);
        router.open(id);
        QVERIFY(alarms.isPlaying(CountdownAudio::callerKey));
        // 5,000 + 54,999 = 59,999 ms since the start, so the alarm must still play here. One more
        // millisecond completes the 60 s and ends it, which shows that the pushes did not lengthen
        // it either.
        m_platform.clock->advance(54'999);
        QVERIFY(alarms.isPlaying(CountdownAudio::callerKey));
        m_platform.clock->advance(1);
        QVERIFY(!alarms.isPlaying(CountdownAudio::callerKey));
    }

    void openShowsAnEndedIncidentAndClearing()
    {
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        // stop records the incident as ended even though it was never opened or sounded before, as
        // happens when the cancellation is the first thing to arrive.
        router.stop(receivedIncident);
        router.open(receivedIncident);
        // Ended bars the alarm, not the sheet: a tap on an old notification still shows the
        // incident.
        QCOMPARE(router.incidentId(), receivedIncident);
        QVERIFY(router.isEnded(receivedIncident));

        router.clearIncident();
        QVERIFY(router.incidentId().isEmpty());
    }

    void endedStartsOverPastTwoHundred()
    {
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        // The ids run from incidentNo0 with 11 characters to incidentNo199 with 13, so they pass
        // the id check and are really stored.
        for (int i = 0; i < 200; ++i)
            router.stop(QStringLiteral("incidentNo%1").arg(i));
        QCOMPARE(router.ended().size(), 200);

        router.stop(QStringLiteral("incidentNo200"));

        // Going past the limit empties the whole set instead of dropping its oldest entry. The
        // incident that caused this is added afterwards, so it is the one that is still known as
        // ended.
        QCOMPARE(router.ended(), QSet<QString>{QStringLiteral("incidentNo200")});
    }

    void countdownPushSoundsOnlyInsideTheWindow_data()
    {
        QTest::addColumn<QString>("dispatchAt"); // relative to now, in ms, or a literal text
        QTest::addColumn<bool>("sounds");
        QTest::addColumn<qint64>("playsForMs");
        QTest::newRow("30 s ahead") << QStringLiteral("+30000") << true << qint64(30'000);
        // The window is wider than the longest alarm: a dispatch time 65,000 ms ahead is accepted,
        // but the alarm stops after 60,000 ms. One millisecond more, in the next row, is refused
        // outright.
        QTest::newRow("65 s ahead") << QStringLiteral("+65000") << true << qint64(60'000);
        QTest::newRow("65.001 s ahead") << QStringLiteral("+65001") << false << qint64(0);
        QTest::newRow("70 s ahead") << QStringLiteral("+70000") << false << qint64(0);
        // The lower limit is exclusive: with 0 ms left there is nothing to count down.
        QTest::newRow("now") << QStringLiteral("+0") << false << qint64(0);
        QTest::newRow("in the past") << QStringLiteral("-5000") << false << qint64(0);
        // Has no sign, so it is passed on as the literal text 0 and not as an offset from now.
        QTest::newRow("missing") << QStringLiteral("0") << false << qint64(0);
        QTest::newRow("blank around") << QStringLiteral(" +30000") << false << qint64(0);
        QTest::newRow("not a number") << QStringLiteral("soon") << false << qint64(0);
    }

    void countdownPushSoundsOnlyInsideTheWindow()
    {
        QFETCH(QString, dispatchAt);
        QFETCH(bool, sounds);
        QFETCH(qint64, playsForMs);
        QString text = dispatchAt;
        const QString trimmed = dispatchAt.trimmed();
        // Texts with a sign are offsets and become absolute times; others, such as "soon", go to
        // the router unchanged. The sign is looked for in the trimmed text so that the row with a
        // leading blank is converted too.
        if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) {
            // Only the trimmed part is replaced, so " +30000" becomes a blank followed by a valid
            // time. The router is then refusing the blank, not the time.
            text = QString(dispatchAt).replace(trimmed, QString::number(m_platform.clock->nowMs() + trimmed.toLongLong()));
        }
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();

        QCOMPARE(router.soundCountdown(receivedIncident, text), sounds);

        QCOMPARE(m_platform.alarmPlayers->playingCount(), sounds ? 1 : 0);
        if (sounds) {
            // Checks the end from both sides. For 65 s ahead the alarm still plays at 59,999 ms
            // and is silent at 60,000 ms.
            m_platform.clock->advance(playsForMs - 1);
            QCOMPARE(m_platform.alarmPlayers->playingCount(), 1);
            m_platform.clock->advance(1);
            QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
        }
    }

    void endedIncidentNeverSoundsAgain()
    {
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        const QString dispatchAt = QString::number(m_platform.clock->nowMs() + 30'000);
        QVERIFY(router.soundCountdown(receivedIncident, dispatchAt));

        router.stop(receivedIncident);

        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
        // The clock has not moved, so the dispatch time is still 30 s ahead and would be accepted.
        // Only the memory of the ended incident makes this push fail, as with a countdown push
        // that is delivered late or twice.
        QVERIFY(!router.soundCountdown(receivedIncident, dispatchAt));
        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
    }

    void pollsAtOnceAndEveryFiveSeconds()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        auto answer = std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")},
                                                                {QStringLiteral("pending"), true}});
        answerPollsWith(m_platform, answer);
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        // The alarm has to be playing first, or the silence checked after opening the sheet would
        // prove nothing.
        QVERIFY(router.soundCountdown(receivedIncident, QString::number(m_platform.clock->nowMs() + 30'000)));

        {
            // The inner scope destroys the alert before the last check, while the platform and its
            // call records live on.
            ReceivedSafetyAlert alert;
            alert.setIncidentId(receivedIncident);
            // Follows the order QML uses, properties first and then componentComplete. The handler
            // answers without waiting, so the first poll is finished when this returns and its
            // result can be read without advancing the clock.
            alert.componentComplete();

            // Opening the sheet silences the incident and keeps it silent.
            QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
            QVERIFY(router.isEnded(receivedIncident));
            QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
            QCOMPARE(m_platform.functions->callsTo(pollFunction).first().data,
                     (QVariantMap{{QStringLiteral("incidentId"), receivedIncident}}));
            QCOMPARE(alert.displayName(), QStringLiteral("Mara"));
            QVERIFY(alert.pending());
            QVERIFY(alert.mapLink().isEmpty());

            // The first poll ran at 0 ms. At 4,999 ms there is still one call, and at 5,000 ms the
            // second is made.
            m_platform.clock->advance(4999);
            QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
            m_platform.clock->advance(1);
            QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);

            // The position arrives once the countdown is over.
            *answer = QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")},
                                  {QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 48.137154},
                                                                           {QStringLiteral("longitude"), 11.576124}}}};
            // The new answer no longer has the pending key, and a missing key counts as false.
            m_platform.clock->advance(5000);
            QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);
            QVERIFY(!alert.pending());
            QCOMPARE(alert.mapLink(), QUrl(QStringLiteral("https://maps.google.com/?ll=48.137154,11.576124")));
            QVERIFY(alert.openMap());
            QCOMPARE(m_platform.urlOpener->opened().size(), 1);
        }

        // The sheet is gone: nothing polls any more.
        m_platform.clock->advance(60'000);
        // 60 s would have room for 12 more polls, so an unchanged count of 3 shows that destroying
        // the alert ended the schedule.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);
    }

    // Only the polls of a sheet in the contact's sight say so: one hidden beneath the rider's own
    // countdown does not, and one that comes into sight asks at once, without waiting 5 s.
    void onlyAPollInSightSaysTheContactLooks()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(
                                        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}}));
        // Yields an invalid QVariant when the request has no onScreen key, so the checks can tell
        // a key that was left out from one that was sent as false.
        const auto looks = [this](int call) {
            return m_platform.functions->callsTo(pollFunction).at(call).data.value(QStringLiteral("onScreen"));
        };
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
        // Out of sight the key is left out, not sent as false.
        QVERIFY(!looks(0).isValid());

        alert.setOnScreen(true);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);
        QCOMPARE(looks(1), QVariant(true));
        // The poll in flight before it came into sight does not start a second round of polls.
        m_platform.clock->advance(5000);
        // Both polls so far ran at 0 ms. If each kept its own schedule, two more would run at
        // 5,000 ms and the count would be 4 instead of 3.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);
        QCOMPARE(looks(2), QVariant(true));

        // Leaving the screen makes no extra call and does not stop the polling: the next poll
        // comes 5 s later as before, only without the key.
        alert.setOnScreen(false);
        m_platform.clock->advance(5000);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 4);
        QVERIFY(!looks(3).isValid());
    }

    // A failed alert stays as it is when it comes into sight: "Try again" polls.
    void aFailedAlertComingIntoSightWaitsForTryAgain()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        // Hits the first poll, the one made by componentComplete. The handler installed next is
        // there for the retry.
        m_platform.functions->failNext(BackendCode::PermissionDenied);
        answerPollsWith(m_platform, std::make_shared<QVariantMap>());
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();
        QVERIFY(alert.failed());
        alert.setOnScreen(true);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
        alert.retry();
        // The retry sends onScreen, so the change made while the alert had failed was kept
        // although it caused no poll.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).at(1).data.value(QStringLiteral("onScreen")), QVariant(true));
    }

    void failedPollStopsUntilTryAgain()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(
                                        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();
        QVERIFY(alert.hasAnswer());

        // Set only after the first poll has succeeded, so it is the poll at 5 s that fails and an
        // answer is there to be withdrawn.
        m_platform.functions->failNext(BackendCode::PermissionDenied);
        m_platform.clock->advance(5000);
        QVERIFY(alert.failed());
        QVERIFY(!alert.hasAnswer()); // the previous answer is not shown as if current
        m_platform.clock->advance(60'000);
        // The first poll and the failed one make 2. None of the 12 turns that fit into the 60 s
        // was used.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);

        alert.retry();
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);
        QVERIFY(!alert.failed());
        QCOMPARE(alert.displayName(), QStringLiteral("Mara"));
        // The retry does more than ask once: it also brings back the 5 s schedule, so a fourth
        // call follows.
        m_platform.clock->advance(5000);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 4);
    }

    void emptyAnswerKeepsPolling()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>());
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        // An empty map is a third state, neither an answer to show nor a failure. As it is no
        // failure, polling goes on without a retry, at 0, 5 and 10 s.
        QVERIFY(!alert.failed());
        QVERIFY(!alert.hasAnswer());
        m_platform.clock->advance(10'000);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);
    }

    void nobodySignedInPollsNothing()
    {
        answerPollsWith(m_platform, std::make_shared<QVariantMap>());
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        QVERIFY(m_platform.functions->callsTo(pollFunction).isEmpty());
        // Still, looking at it silences the incident.
        QVERIFY(Platform::current().shared<ReceivedSafetyRouter>().isEnded(receivedIncident));
    }

    void signOutEndsPollingAtItsNextTurn()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(
                                        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        m_platform.auth->signOut();
        // Long enough for six polls. The user is looked at again on each turn, so the first turn
        // after the sign-out ends the schedule without calling the backend.
        m_platform.clock->advance(30'000);

        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
    }

    void answerForAnotherRiderIsDropped()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        m_platform.functions->setHandler(pollFunction, LocalFunctions::Handler(answerAfterOneSecond));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        // Sends the poll as the first user; the answer stays open until the clock reaches 1,000
        // ms.
        alert.componentComplete();

        m_platform.auth->signOut();
        // Another user is signed in before the answer arrives, so checking merely that somebody is
        // signed in would let it through. The alert must compare the user with the one who asked.
        signInReceiver(m_platform, QStringLiteral("other@example.com"));
        m_platform.clock->advance(1000);

        QVERIFY(!alert.hasAnswer());
        QVERIFY(alert.displayName().isEmpty());
        m_platform.clock->advance(30'000);
        // The dropped answer ends the schedule as well, so the new user does not go on polling for
        // the first one's alert.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 1);
    }

    void mapLinkNeedsANumericPositionInRange_data()
    {
        QTest::addColumn<QVariant>("latitude");
        QTest::addColumn<QVariant>("longitude");
        QTest::addColumn<QString>("link");
        // Whole numbers can arrive as integers, not doubles, and must be accepted too. The link
        // literals in these rows are turned into the QString that the column requires.
        QTest::newRow("integers") << QVariant(qint64(48)) << QVariant(qint64(11)) << "https://maps.google.com/?ll=48,11";
        // Coordinates are written with the fewest digits that give the same double back, so 0.1
        // stays 0.1 and no digits of the longitude are lost to rounding.
        QTest::newRow("shortest round trip") << QVariant(0.1) << QVariant(-33.8688197) << "https://maps.google.com/?ll=0.1,-33.8688197";
        // The limits themselves are valid, and a whole double is written without a decimal part:
        // -90.0 becomes -90.
        QTest::newRow("at the limits") << QVariant(-90.0) << QVariant(180.0) << "https://maps.google.com/?ll=-90,180";
        QTest::newRow("latitude 91") << QVariant(91.0) << QVariant(11.0) << QString();
        QTest::newRow("latitude 90.000001") << QVariant(90.000001) << QVariant(11.0) << QString();
        QTest::newRow("longitude -181") << QVariant(48.0) << QVariant(-181.0) << QString();
        // QVariant would readily convert this text to 48.1, and the flag in the next row to 1. The
        // stored type therefore has to be checked before the value is read as a number.
        QTest::newRow("latitude as text") << QVariant(QStringLiteral("48.1")) << QVariant(11.0) << QString();
        QTest::newRow("latitude as flag") << QVariant(true) << QVariant(11.0) << QString();
        QTest::newRow("longitude missing") << QVariant(48.0) << QVariant() << QString();
        // Comparisons with NaN are false, so a check that only rejects values below -90 or above
        // 90 would let it pass.
        QTest::newRow("not a number") << QVariant(std::nan("")) << QVariant(11.0) << QString();
    }

    void mapLinkNeedsANumericPositionInRange()
    {
        QFETCH(QVariant, latitude);
        QFETCH(QVariant, longitude);
        QFETCH(QString, link);
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        QVariantMap location{{QStringLiteral("latitude"), latitude}};
        // An invalid longitude stands for a missing one, so the key is left out instead of being
        // stored with an empty value.
        if (longitude.isValid())
            location.insert(QStringLiteral("longitude"), longitude);
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("location"), location}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        QCOMPARE(alert.mapLink().toString(), link);
        // Without a link openMap returns false, so the caller can tell that nothing was opened.
        QCOMPARE(alert.openMap(), !link.isEmpty());
    }

    void mapLinkUsesTheConfiguredMapsHost()
    {
        // Set before the alert exists. The setting replaces the host alone; the scheme and the ll
        // query stay the same.
        m_platform.settings->setValue(QStringLiteral("quillmere.mapsHost"), QStringLiteral("maps.example.org"));
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        const QVariantMap location{{QStringLiteral("latitude"), 48.5}, {QStringLiteral("longitude"), 11.25}};
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("location"), location}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        QCOMPARE(alert.mapLink().toString(), QStringLiteral("https://maps.example.org/?ll=48.5,11.25"));
    }

    void caretakersSkipEntriesWithoutLabel()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        // Two usable entries enclose a map without a label and a plain string that is not a map at
        // all. The result must keep the order and leave no blank entry for those skipped.
        const QVariantList caretakers{QVariantMap{{QStringLiteral("label"), QStringLiteral("Anna")}},
                                      QVariantMap{{QStringLiteral("uid"), QStringLiteral("x")}},
                                      QVariant(QStringLiteral("Carl")),
                                      QVariantMap{{QStringLiteral("label"), QStringLiteral("Ben")}}};
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("caretakers"), caretakers}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        QCOMPARE(alert.caretakers(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Ben")}));
    }

    void acknowledgementIsReadBackAtOnce()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        auto answer = std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}});
        answerPollsWith(m_platform, answer);
        // Returns nothing itself and only changes the map that the polls answer with. iAmCaring
        // can therefore become true only through a new poll, not from the reply to the
        // acknowledgement.
        m_platform.functions->setHandler(ackFunction, LocalFunctions::PlainHandler(
                                                          [answer](const QVariantMap &, const CallContext &) {
                                                              answer->insert(QStringLiteral("iAmCaring"), true);
                                                              return QVariant();
                                                          }));
        // Allocated, as an id from a link or the backend is (a literal is never freed), and held by
        // this test beyond the alert.
        const QString allocatedReceivedId(receivedIncident.constData(), receivedIncident.size());
        // Held by pointer so that the test can destroy it before counting the holders of the id.
        auto alert = std::make_unique<ReceivedSafetyAlert>();
        alert->setIncidentId(allocatedReceivedId);
        alert->componentComplete();
        QVERIFY(!alert->iAmCaring());

        alert->acknowledge();

        QCOMPARE(m_platform.functions->callsTo(ackFunction).size(), 1);
        QCOMPARE(m_platform.functions->callsTo(ackFunction).first().data,
                 (QVariantMap{{QStringLiteral("incidentId"), receivedIncident}}));
        // One poll from componentComplete and one made straight after the acknowledgement, with
        // the clock still at its starting time.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);
        QVERIFY(alert->iAmCaring());
        QVERIFY(!alert->busy());
        // The restart replaced the old schedule: one poll per 5 s, not two.
        m_platform.clock->advance(5000);
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 3);

        // Once the alert and the platform (the router remembering the acknowledged incident, the
        // backend's recorded requests) are gone, this test's string must be the id's only holder.
        // Released once too often by the acknowledgement, it is freed by now, and reading its
        // reference count is a use after free that AddressSanitizer reports. The last release must
        // be the test's own: the requests' copies sit in QVariants, destroyed inside Qt, where the
        // sanitizer sees nothing.
        alert.reset();
        // A coroutine that is still unwinding could hold a copy of the id, so it has to finish
        // before the holders are counted. cleanup repeats this step and the uninstall afterwards.
        drainEvents();
        Platform::uninstall();
        // isDetached is true only while the reference count is exactly 1, so a copy left behind
        // anywhere fails here as well.
        QVERIFY(allocatedReceivedId.isDetached());
        QCOMPARE(allocatedReceivedId, receivedIncident);
    }

    void secondTapWhileAcknowledgingIsDropped()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(
                                        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}}));
        // Only the acknowledgement is slow; polls are answered at once. That keeps the alert busy
        // for exactly 1,000 ms, time enough for a second tap.
        m_platform.functions->setHandler(ackFunction, LocalFunctions::Handler(answerAfterOneSecond));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        alert.acknowledge();
        QVERIFY(alert.busy());
        alert.acknowledge();
        m_platform.clock->advance(1000);

        // The second tap was neither sent nor queued: even after the first has finished there is
        // just one call.
        QCOMPARE(m_platform.functions->callsTo(ackFunction).size(), 1);
        QVERIFY(!alert.busy());
    }

    void failedAcknowledgementLeavesTheButton()
    {
        signInReceiver(m_platform, QStringLiteral("contact@example.com"));
        answerPollsWith(m_platform, std::make_shared<QVariantMap>(
                                        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")}}));
        ReceivedSafetyAlert alert;
        alert.setIncidentId(receivedIncident);
        alert.componentComplete();

        // Set after the first poll, so the acknowledgement uses up the failure and the poll that
        // follows it succeeds.
        m_platform.functions->failNext(BackendCode::Unavailable);
        alert.acknowledge();

        QVERIFY(!alert.iAmCaring());
        QVERIFY(!alert.busy());
        // failed is about polling. Setting it here would stop the schedule and hide the alert
        // because of a tap that the contact can simply repeat.
        QVERIFY(!alert.failed());
        // Polled again to show the server's view.
        QCOMPARE(m_platform.functions->callsTo(pollFunction).size(), 2);
    }

private:
    // Replaced by init before each run. Its members give the tests direct access to the clock, the
    // backend, the alarm players and the URL opener that the code under test uses.
    TestPlatform m_platform;
};

QUILLMERE_TEST_GUILESS_MAIN(ReceivedSafetyAlertTest)
#include "tst_received_safety_alert.moc"
