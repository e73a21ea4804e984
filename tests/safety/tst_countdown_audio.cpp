/*
 * Checks the alarm sound of a countdown: which keys play, when they fall silent and what happens
 * to the audio session around them. The tests call the shared CountdownAudio and then read the
 * platform's recording players, session log and clock. Time passes only through advance(), so the
 * moment a timer stops a key can be pinned to the millisecond. Two things are checked again and
 * again: the session is active only while some key plays, and no timer is left behind by a key
 * that was stopped or never started.
 */
#include "CountdownAudio.h"
#include "TestRunner.h"

#include "testing/RecordingAlarmPlayer.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

class CountdownAudioTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    // The object is shared by the tests, while init() gives each of them a new platform to play
    // on.
    CountdownAudio &audio() { return CountdownAudio::shared(); }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void startPlaysLoopingAlarmWithDuckingSession()
    {
        audio().start(QStringLiteral("caller"), 30);
        QVERIFY(audio().isPlaying(QStringLiteral("caller")));
        QCOMPARE(p.alarmPlayers->playingCount(), 1);
        QCOMPARE(p.alarmPlayers->players().first().sound, QStringLiteral("quillmere-alarm.wav"));
        // Only the last two requests count here, and their order: the category is set before the
        // session is activated, so that ducking applies from the start.
        QCOMPARE(p.audioSession->requests().mid(p.audioSession->requests().size() - 2),
                 (QStringList{QStringLiteral("category:default:duckOthers"), QStringLiteral("activate")}));
        QVERIFY(p.audioSession->isActive());
    }

    void stopsByItselfAfterSecondsButNeverAfterAMinute_data()
    {
        // `playsMs` is the first millisecond at which the key must be silent. A length over a
        // minute is cut: 90 s ends at 60,000 ms, just as infinity does.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("playsMs");
        QTest::newRow("30 s") << 30.0 << qint64(30'000);
        QTest::newRow("fraction") << 2.5 << qint64(2'500);
        QTest::newRow("60 s") << 60.0 << qint64(60'000);
        QTest::newRow("90 s is cut to 60 s") << 90.0 << qint64(60'000);
        QTest::newRow("infinity is cut to 60 s") << qInf() << qint64(60'000);
    }

    void stopsByItselfAfterSecondsButNeverAfterAMinute()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, playsMs);
        audio().start(QStringLiteral("inc1"), seconds);
        // Stops one millisecond short and then takes the last one, so both sides of the limit are
        // seen. For 2.5 s the key still plays at 2,499 ms and is silent at 2,500 ms.
        p.clock->advance(playsMs - 1);
        QVERIFY(audio().isPlaying(QStringLiteral("inc1")));
        p.clock->advance(1);
        QVERIFY(!audio().isPlaying(QStringLiteral("inc1")));
        QCOMPARE(p.alarmPlayers->playingCount(), 0);
        QVERIFY(!p.audioSession->isActive());
        QCOMPARE(p.audioSession->requests().last(), QStringLiteral("deactivate:notifyOthers"));
    }

    void startWithoutPositiveSecondsOnlySilencesTheKey_data()
    {
        // NaN has its own row because it fails every ordered comparison: a test for `seconds <= 0`
        // alone would let it through.
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -5.0;
        QTest::newRow("not a number") << qQNaN();
    }

    void startWithoutPositiveSecondsOnlySilencesTheKey()
    {
        QFETCH(double, seconds);
        audio().start(QStringLiteral("caller"), 20);
        audio().start(QStringLiteral("caller"), seconds);
        QVERIFY(!audio().isPlaying(QStringLiteral("caller")));
        // Still one player: the second start stopped the first one's sound and made no new player.
        QCOMPARE(p.alarmPlayers->players().size(), 1);
        QCOMPARE(p.alarmPlayers->playingCount(), 0);
        QVERIFY(!p.audioSession->isActive());
    }

    void keysPlayAndStopIndependently()
    {
        audio().start(QStringLiteral("caller"), 60);
        audio().start(QStringLiteral("inc1"), 60);
        QCOMPARE(p.alarmPlayers->playingCount(), 2);

        // The session belongs to the keys together: stopping one of two must leave it active, and
        // only the last stop releases it.
        audio().stop(QStringLiteral("caller"));
        QVERIFY(audio().isPlaying(QStringLiteral("inc1")));
        QVERIFY(p.audioSession->isActive());

        audio().stop(QStringLiteral("inc1"));
        QCOMPARE(p.alarmPlayers->playingCount(), 0);
        QVERIFY(!p.audioSession->isActive());
    }

    void restartKeepsOnePlayerAndOnlyTheSecondTimerCounts()
    {
        // The first timer is due at 10 s, the restart at 5 s sets one for 15 s. At 10 s the key
        // must still play, at 15 s it must stop. A leftover first timer would cut the restarted
        // alarm short.
        audio().start(QStringLiteral("caller"), 10);
        p.clock->advance(5'000);
        audio().start(QStringLiteral("caller"), 10);
        QCOMPARE(p.alarmPlayers->playingCount(), 1);
        QCOMPARE(audio().keys(), QStringList{QStringLiteral("caller")});

        p.clock->advance(5'000); // the first timer would have fired here
        QVERIFY(audio().isPlaying(QStringLiteral("caller")));
        p.clock->advance(5'000);
        QVERIFY(!audio().isPlaying(QStringLiteral("caller")));
        // Neither the replaced timer nor the one that fired may still be waiting.
        QCOMPARE(p.clock->pendingCount(), 0);
    }

    void stopOfASilentKeyReleasesTheSessionWhenNothingPlays()
    {
        // The key was never started, yet stop() asks for the release, and that is the only request
        // in the log. stopAll() differs: with nothing playing it sends none.
        audio().stop(QStringLiteral("never"));
        QCOMPARE(p.audioSession->requests(), QStringList{QStringLiteral("deactivate:notifyOthers")});
    }

    void stopAllSilencesEveryKeyAndCancelsTheirTimers()
    {
        audio().start(QStringLiteral("caller"), 60);
        audio().start(QStringLiteral("inc1"), 30);
        audio().stopAll();
        QCOMPARE(p.alarmPlayers->playingCount(), 0);
        QVERIFY(audio().keys().isEmpty());
        QVERIFY(!p.audioSession->isActive());
        // Both keys had time left, so a timer not cancelled by stopAll() would show up here.
        QCOMPARE(p.clock->pendingCount(), 0);
    }

    void stopAllWithNothingPlayingLeavesTheSessionAlone()
    {
        audio().stopAll();
        QVERIFY(p.audioSession->requests().isEmpty());
    }

    void withoutSoundOrSessionTheKeyStaysSilent_data()
    {
        // The number picks the branch in the test below; 3 falls into its final else.
        QTest::addColumn<int>("failure");
        QTest::newRow("sound missing") << 0;
        QTest::newRow("category refused") << 1;
        QTest::newRow("activation refused") << 2;
        QTest::newRow("no player") << 3;
    }

    void withoutSoundOrSessionTheKeyStaysSilent()
    {
        QFETCH(int, failure);
        if (failure == 0)
            p.alarmPlayers->setSounds({});
        else if (failure == 1)
            p.audioSession->setRefusesCategory(true);
        else if (failure == 2)
            p.audioSession->setRefusesActivation(true);
        else
            p.alarmPlayers->setRefusesPlayers(true);

        // Each failure hits a different step of start(), but the outcome must be the same: no key,
        // no player, no timer and an inactive session.
        audio().start(QStringLiteral("caller"), 30);
        QVERIFY(!audio().isPlaying(QStringLiteral("caller")));
        QCOMPARE(p.alarmPlayers->playingCount(), 0);
        QCOMPARE(p.clock->pendingCount(), 0);
        // Other apps' audio is never left ducked for an alarm that does not play.
        QVERIFY(!p.audioSession->isActive());
    }
};

// The include below holds the moc output for the class above. It is needed because the Q_OBJECT
// class is declared in a .cpp, and it has to come after the class.
QUILLMERE_TEST_GUILESS_MAIN(CountdownAudioTest)
#include "tst_countdown_audio.moc"
