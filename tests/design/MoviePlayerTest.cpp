/*
 * Drives a MoviePlayer against a FakeVideoPlayback: a test feeds in first frames, positions, ends
 * or failures by hand, then compares the calls the player made on its backend, logged as strings.
 * The platform is installed before each test and uninstalled after it, so a player has to be
 * created inside the test body. Many tests begin with playing(), which returns a running movie
 * with an empty call log. Range bounds are given in seconds, while pictures and seeks are in
 * milliseconds.
 */
#include "TestRunner.h"

#include "media/MoviePlayer.h"

#include "Platform.h"
#include "testing/FakeVideoPlayback.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QUrl movie(QStringLiteral("file:///movies/ride.mp4"));

} // namespace

// One movie on a screen: it loops over its range by seeking once per pass, whatever pictures of
// the last pass still arrive; it follows the rate without starting over, starts over when the range
// changes, rests at the end when it does not loop, asks a lost play again, and shows a failure.
class MoviePlayerTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // The cast is unchecked and relies on the backend being the fake. It yields null while the
    // movie has no source, and its result goes stale once the player is replaced, so fetch it
    // again after that.
    static FakeVideoPlayback *fake(const MoviePlayer &player) { return static_cast<FakeVideoPlayback *>(player.player()); }

    // Tests that wait for the movie's own end pass 0 as the end. The rate is 1.5 because an
    // untouched player sends "rate 1": a new pass that forgot the chosen rate would show in the
    // log.
    std::unique_ptr<MoviePlayer> playing(double start, double end)
    {
        auto player = std::make_unique<MoviePlayer>();
        player->setLoopStart(start);
        player->setLoopEnd(end);
        player->setRate(1.5);
        player->setSource(movie);
        player->setPlaying(true);
        fake(*player)->emitFirstFrame();
        settle();
        // Clearing comes last, after the queued work has run, so that the log holds only what the
        // test itself causes.
        fake(*player)->clearCalls();
        return player;
    }

    static void settle()
    {
        // Three turns of the event loop for each permitted retry, so a higher playAsksAgain
        // lengthens the wait with it.
        for (int turn = 0; turn < 3 * MoviePlayer::playAsksAgain; ++turn)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void loadsAtTheRangesStartAndPlays()
    {
        MoviePlayer player;
        player.setLoopStart(2);
        player.setLoopEnd(4);
        player.setPlaying(true);
        // The range and the wish to play are set before any backend exists, so the player has to
        // remember them until a source arrives.
        QVERIFY(!player.player());
        player.setSource(movie);
        QVERIFY(player.loading());
        // The whole list is compared, so order counts and an extra call fails too: the sink and
        // rate precede the load, and the seek to 2 s comes before play.
        QCOMPARE(fake(player)->calls(),
                 QStringList({QStringLiteral("sink"), QStringLiteral("rate 1"), QStringLiteral("load ") + movie.toString(),
                              QStringLiteral("seek 2000"), QStringLiteral("play")}));
        fake(player)->emitFirstFrame();
        QVERIFY(!player.loading());
    }

    void picturesOutsideTheRangeStartItAgain_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("loops");
        // With the range 1 to 3 s, the start has half a second of tolerance (500 passes, 499
        // loops), while the end itself is already outside (2999 passes, 3000 loops).
        QTest::newRow("at the start") << qint64(1000) << false;
        QTest::newRow("a little before the start, where a seek lands") << qint64(500) << false;
        QTest::newRow("well before the start") << qint64(499) << true;
        QTest::newRow("just before the end") << qint64(2999) << false;
        QTest::newRow("at the end") << qint64(3000) << true;
        QTest::newRow("beyond the end") << qint64(7000) << true;
    }

    void picturesOutsideTheRangeStartItAgain()
    {
        QFETCH(qint64, positionMs);
        QFETCH(bool, loops);
        auto player = playing(1, 3);
        // The seek to the range's start has landed.
        fake(*player)->emitPosition(1500);
        fake(*player)->emitPosition(positionMs);
        // The position follows the picture even outside the range: 7000 reads as 7.0 although a
        // seek to the start has just been asked for.
        QCOMPARE(player->position(), double(positionMs) / 1000.0);
        QCOMPARE(player->loops(), loops ? 1 : 0);
        const QStringList again{QStringLiteral("seek 1000"), QStringLiteral("rate 1.5"), QStringLiteral("play")};
        QCOMPARE(fake(*player)->calls(), loops ? again : QStringList());
    }

    // Pictures decoded before the seek keep coming for a moment; each pass seeks once.
    void eachPassSeeksOnce()
    {
        auto player = playing(0, 2);
        FakeVideoPlayback *video = fake(*player);
        for (qint64 position : {2000, 2033, 2066})
            video->emitPosition(position);
        // 2000 reaches the end and seeks; 2033 and 2066 are also past it but belong to the pass
        // already left.
        QCOMPARE(video->calls().count(QStringLiteral("seek 0")), 1);
        // A picture back inside the range arms the end again, so 2000 below counts as the second
        // pass and 2033 is once more ignored.
        video->emitPosition(0);
        video->emitPosition(1000);
        video->emitPosition(2000);
        video->emitPosition(2033);
        QCOMPARE(video->calls().count(QStringLiteral("seek 0")), 2);
        QCOMPARE(player->loops(), 2);
    }

    void theEndStartsTheRangeAgainOrRestsThere()
    {
        auto looping = playing(1, 0);
        fake(*looping)->emitEnd();
        QCOMPARE(fake(*looping)->calls(), QStringList({QStringLiteral("seek 1000"), QStringLiteral("rate 1.5"), QStringLiteral("play")}));
        QVERIFY(looping->playing());

        auto once = playing(0, 0);
        once->setLooping(false);
        // Created after the setup, so it counts only the change that the movie's end causes.
        QSignalSpy playingChanged(once.get(), &MoviePlayer::playingChanged);
        fake(*once)->emitEnd();
        QVERIFY(!once->playing());
        QCOMPARE(playingChanged.size(), 1);
        QVERIFY(fake(*once)->calls().isEmpty());
        // Played again, it starts over.
        once->setPlaying(true);
        QCOMPARE(fake(*once)->calls(), QStringList({QStringLiteral("seek 0"), QStringLiteral("rate 1.5"), QStringLiteral("play")}));
    }

    void theRateChangesWithoutStartingOverAndTheRangeStartsOver()
    {
        auto player = playing(0, 4);
        player->setRate(0.5);
        QCOMPARE(fake(*player)->calls(), QStringList({QStringLiteral("rate 0.5")}));
        // Nothing that is no speed reaches the backend.
        player->setRate(0);
        player->setRate(qQNaN());
        QCOMPARE(player->rate(), 0.5);
        fake(*player)->clearCalls();
        player->setLoopEnd(2);
        player->setLoopStart(1);
        // Each change seeks by itself: the new end seeks to the start still in force, 0, and the
        // new start then seeks to 1000. The filter leaves out the other calls.
        QCOMPARE(fake(*player)->calls().filter(QStringLiteral("seek")), QStringList({QStringLiteral("seek 0"), QStringLiteral("seek 1000")}));
    }

    void aLostPlayIsAskedAgainAFewTimes()
    {
        auto player = std::make_unique<MoviePlayer>();
        player->setSource(movie);
        FakeVideoPlayback *video = fake(*player);
        // Loses more plays than the player may ask for, so its own limit ends the attempts and not
        // a play that finally succeeds.
        video->losePlays(MoviePlayer::playAsksAgain + 5);
        player->setPlaying(true);
        settle();
        settle();
        // The first request plus the permitted retries; the second settle() gives a surplus one
        // the chance to show.
        QCOMPARE(video->calls().count(QStringLiteral("play")), 1 + MoviePlayer::playAsksAgain);
        QVERIFY(!video->isPlaying());
    }

    void aFailedMovieSaysSoAndIsLeftAlone()
    {
        auto player = playing(0, 0);
        QSignalSpy errorChanged(player.get(), &MoviePlayer::errorTextChanged);
        fake(*player)->emitFailure();
        QVERIFY(!player->errorText().isEmpty());
        QVERIFY(!player->loading());
        QCOMPARE(errorChanged.size(), 1);
        player->setPlaying(false);
        player->setPlaying(true);
        player->restart();
        // The log was emptied before the failure, so this proves that pausing, playing and
        // restarting all stay away from the failed backend.
        QVERIFY(fake(*player)->calls().isEmpty());
        // Another movie clears the failure.
        player->setSource(QUrl(QStringLiteral("file:///movies/other.mp4")));
        QVERIFY(player->errorText().isEmpty());
    }

    // A backend that locks up its own threads shows no new picture: its player is left behind and a
    // new one takes the movie up at the range's start; when that keeps happening, the movie fails.
    void aPlayerThatShowsNothingIsReplacedThenTheMovieFails()
    {
        auto player = playing(1, 3);
        FakeVideoPlayback *first = fake(*player);
        // Pictures keep it.
        for (int step = 0; step < 3; ++step) {
            // The pictures at 1000, 1100 and 1200 each precede a full stuckMs, and one new picture
            // per period is enough to keep the player.
            first->emitPosition(1000 + step * 100);
            p.clock->advance(MoviePlayer::stuckMs);
        }
        QCOMPARE(fake(*player), first);
        // A paused movie shows nothing new, rightly.
        player->setPlaying(false);
        p.clock->advance(3 * MoviePlayer::stuckMs);
        QCOMPARE(fake(*player), first);

        player->setPlaying(true);
        p.clock->advance(MoviePlayer::stuckMs);
        FakeVideoPlayback *second = fake(*player);
        QVERIFY(second != first);
        QCOMPARE(second->url(), movie);
        // The new player begins at the range's start, not at 1200 where the last picture was.
        QCOMPARE(second->calls().filter(QStringLiteral("seek")), QStringList({QStringLiteral("seek 1000")}));
        QVERIFY(second->isPlaying() || second->calls().contains(QStringLiteral("play")));
        QVERIFY(player->errorText().isEmpty());
        // `second` is already the first replacement, so the last turn finds none left and fails
        // the movie. If replacements were 2, one turn would create the third player and the next
        // would fail.
        for (int turn = 0; turn < MoviePlayer::replacements; ++turn)
            p.clock->advance(MoviePlayer::stuckMs);
        QVERIFY(!player->errorText().isEmpty());
        QCOMPARE(p.videoPlayers->created().size(), 1 + MoviePlayer::replacements);
    }

    void noSourceNoPlayer()
    {
        MoviePlayer player;
        player.setSource(movie);
        QVERIFY(player.player());
        player.setSource(QUrl());
        QVERIFY(!player.player());
        QVERIFY(!player.loading());
        // Nothing is compared from here on: both calls merely have to cope with there being no
        // backend.
        player.setPlaying(true);
        player.restart();
    }
};

QUILLMERE_TEST_MAIN(MoviePlayerTest)
#include "MoviePlayerTest.moc"
