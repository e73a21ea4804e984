/*
 * These cases run the player's coordinator against a fake video that records its calls and lets a
 * test raise the first picture, the end or a failure. Each case makes a coordinator with an
 * address and an active flag, sends it inputs, and reads back whether the video plays, how fast
 * and what it was asked. The platform must be installed before a coordinator is made, because it
 * supplies the fake. State changes are checked at once, while the cases about lost plays must let
 * the event loop turn before they look.
 */
#include "TestRunner.h"

#include "player/PauseVideosNotice.h"
#include "player/ShortVideoPlayerCoordinator.h"

#include "Platform.h"
#include "testing/FakeVideoPlayback.h"
#include "testing/TestPlatform.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Two different addresses, so that a change of address can be told from setting the same one
// again.
const QUrl clip(QStringLiteral("https://video.example/a/play.mp4"));
const QUrl otherClip(QStringLiteral("https://video.example/b/play.mp4"));

} // namespace

// The looping player: it loads at once but plays only while active, loops only while active, shows
// its spinner and failure text, plays fast while held, and pauses on the pause notice.
class ShortVideoPlayerTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // The address is set before the active flag, so becoming active meets a player that is already
    // loaded. The caller owns the result, and as a local it is destroyed before cleanup uninstalls
    // the platform.
    std::unique_ptr<ShortVideoPlayerCoordinator> make(const QUrl &url, bool active)
    {
        auto player = std::make_unique<ShortVideoPlayerCoordinator>();
        player->setUrl(url);
        player->setIsActive(active);
        return player;
    }

    // The cast relies on the test platform having made the player. The pointer belongs to the
    // coordinator and must be fetched again after a change of address, which replaces the player;
    // without a player the result is null.
    FakeVideoPlayback *fake(const ShortVideoPlayerCoordinator &player)
    {
        return static_cast<FakeVideoPlayback *>(player.player());
    }

    // The fake's answers come a turn later, and the answer to a play asked again a turn after that.
    static void settleAnswers()
    {
        // The number of turns is fixed instead of waiting for a play, so a case that expects no
        // further play also gives one time to show up. With a limit of 3, for example, the loop
        // would make 9 passes.
        for (int turn = 0; turn < 3 * ShortVideoPlayerCoordinator::playAsksAgain; ++turn)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void createdInactiveLoadsAndStaysPausedOnItsFirstPicture()
    {
        auto player = make(clip, false);
        FakeVideoPlayback *video = fake(*player);
        QVERIFY(video);
        QCOMPARE(video->url(), clip);
        QVERIFY(!video->isPlaying());
        // Loading lasts until the first picture, even though nothing plays; the picture then ends
        // it without starting the video.
        QVERIFY(player->loading());
        video->emitFirstFrame();
        QVERIFY(!player->loading());
        QVERIFY(!video->isPlaying());
        QVERIFY(player->errorText().isEmpty());
    }

    // The player's states as a table of inputs, in order, and where the video ends up.
    void stateTable_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("rate");

        // An empty list of steps checks the state straight after creation.
        QTest::newRow("active plays") << true << QStringList{} << true << 1.0;
        QTest::newRow("the end while active starts over") << true << QStringList{"end"} << true << 1.0;
        QTest::newRow("the end while inactive rests at the start") << false << QStringList{"end"} << false << 1.0;
        QTest::newRow("becoming inactive pauses") << true << QStringList{"inactive"} << false << 1.0;
        QTest::newRow("the pause notice pauses") << true << QStringList{"notice"} << false << 1.0;
        // The notice pauses the video but leaves the page's wish to play in force, so an update
        // starts it again. In the next row the end of the video seeks to 0 but does not undo the
        // pause.
        QTest::newRow("after the notice the next update plays again") << true << QStringList{"notice", "update"} << true << 1.0;
        QTest::newRow("after the notice the end rests at the start") << true << QStringList{"notice", "end"} << false << 1.0;
        QTest::newRow("after the notice a new address plays as the page wishes") << true << QStringList{"notice", "newAddress"} << true << 1.0;
        QTest::newRow("a new address for an inactive page stays paused") << false << QStringList{"newAddress"} << false << 1.0;
        QTest::newRow("holding while active plays fast") << true << QStringList{"holdBegan"} << true << 2.0;
        QTest::newRow("letting go while active plays at normal speed") << true << QStringList{"holdBegan", "holdEnded"} << true << 1.0;
        QTest::newRow("holding a paused page does nothing") << false << QStringList{"holdBegan"} << false << 1.0;
        QTest::newRow("a hold on an inactive page ends paused") << false << QStringList{"holdBegan", "holdEnded"} << false << 1.0;
        // Two things must hold after the release: the speed is back from 2.0 to 1.0, and letting
        // go has not restarted a video whose page is inactive.
        QTest::newRow("a hold that outlives the page's turn ends paused at normal speed")
            << true << QStringList{"holdBegan", "inactive", "holdEnded"} << false << 1.0;
        // Traced: the hold raises the speed to 2.0, the notice pauses, and the release restores
        // 1.0 without playing, although the page is still active.
        QTest::newRow("held during the notice, the release keeps it paused")
            << true << QStringList{"holdBegan", "notice", "holdEnded"} << false << 1.0;
    }

    void stateTable()
    {
        QFETCH(bool, active);
        QFETCH(QStringList, steps);
        QFETCH(bool, playing);
        QFETCH(double, rate);
        auto player = make(clip, active);
        FakeVideoPlayback *video = fake(*player);
        // The steps follow one another without a turn of the event loop, so the table checks what
        // each input does immediately, before any answer from the fake arrives.
        for (const QString &step : std::as_const(steps)) {
            if (step == QStringLiteral("end"))
                video->emitEnd();
            else if (step == QStringLiteral("inactive"))
                player->setIsActive(false);
            else if (step == QStringLiteral("notice"))
                Platform::current().shared<PauseVideosNotice>().post();
            else if (step == QStringLiteral("update"))
                player->update();
            else if (step == QStringLiteral("newAddress")) {
                // The old fake is deleted when the address changes, so the local pointer is
                // fetched again; the checks below would otherwise read a destroyed object.
                player->setUrl(otherClip);
                video = fake(*player);
            }
            else if (step == QStringLiteral("holdBegan"))
                player->holdBegan();
            else if (step == QStringLiteral("holdEnded"))
                player->holdEnded();
        }
        QCOMPARE(video->isPlaying(), playing);
        QCOMPARE(video->rate(), rate);
        // Playing or not, the end must rewind: an active page loops from there and a paused one
        // rests on its start.
        if (steps.contains(QStringLiteral("end")))
            QVERIFY(video->calls().contains(QStringLiteral("seek 0")));
    }

    // The player's backend answers every play; a play it lost (the video does not run) is asked
    // again while the view still wants the video to play, whenever the play was asked for.
    void aLostPlayIsAskedAgain_data()
    {
        // Steps in before set the scene and are not counted. The loss starts with the steps in
        // after, and plays is the number of play calls from then on, the lost ones included.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("plays");

        // One play is lost and the repeat succeeds, which makes 2 calls; with two lost in the next
        // row it takes 3.
        QTest::newRow("the first play after the load") << QStringList{} << QStringList{"active"} << 1 << true << 2;
        QTest::newRow("two in a row") << QStringList{} << QStringList{"active"} << 2 << true << 3;
        QTest::newRow("the loop's play at the end") << QStringList{"active"} << QStringList{"end"} << 1 << true << 2;
        QTest::newRow("the play of the update after the notice")
            << QStringList{"active", "notice"} << QStringList{"update"} << 1 << true << 2;
        QTest::newRow("the play of the page that is active again")
            << QStringList{"active", "inactive"} << QStringList{"active"} << 1 << true << 2;
        // The play is lost, but the notice arrives before its answer, so the answer finds nothing
        // to repeat and the count stays at 1.
        QTest::newRow("not when the notice came before the answer")
            << QStringList{} << QStringList{"active", "notice"} << 1 << false << 1;
        QTest::newRow("not when the page stopped wanting it before the answer")
            << QStringList{} << QStringList{"active", "inactive"} << 1 << false << 1;
        // 100 losses are more than the limit allows for, so the count is the first play plus every
        // permitted repeat, and the video ends up standing still.
        QTest::newRow("a backend that loses every play is asked a few times, not forever")
            << QStringList{} << QStringList{"active"} << 100 << false << 1 + ShortVideoPlayerCoordinator::playAsksAgain;
        // The settle step lets the first play use up its repeats before the page goes inactive and
        // active again. The second activation then starts with a full allowance, hence twice the
        // single count.
        QTest::newRow("each new play of the view may be asked again as often")
            << QStringList{} << QStringList{"active", "settle", "inactive", "active"} << 100 << false
            << 2 * (1 + ShortVideoPlayerCoordinator::playAsksAgain);
    }

    void aLostPlayIsAskedAgain()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, lost);
        QFETCH(bool, playing);
        QFETCH(int, plays);
        auto player = make(clip, false);
        FakeVideoPlayback *video = fake(*player);
        // The video pointer may be kept across all steps because none of them changes the address.
        const auto run = [&](const QStringList &steps) {
            for (const QString &step : steps) {
                if (step == QStringLiteral("active"))
                    player->setIsActive(true);
                else if (step == QStringLiteral("inactive"))
                    player->setIsActive(false);
                else if (step == QStringLiteral("end"))
                    video->emitEnd();
                else if (step == QStringLiteral("notice"))
                    Platform::current().shared<PauseVideosNotice>().post();
                else if (step == QStringLiteral("update"))
                    player->update();
                else if (step == QStringLiteral("settle"))
                    settleAnswers();
            }
        };
        run(before);
        // Answers still due from the opening steps are drained first; otherwise they could arrive
        // after the log is cleared and mix with the plays being counted.
        settleAnswers();
        video->clearCalls();
        // The losses are set up after the opening steps, so those cannot use them up.
        video->losePlays(lost);
        run(after);
        settleAnswers();
        QCOMPARE(video->isPlaying(), playing);
        // The count matches whole entries, so a pause in the log is not taken for a play.
        QCOMPARE(video->calls().count(QStringLiteral("play")), plays);
    }

    // A backend that stands still while it says it plays takes no second play: the play is asked
    // again as a pause and a play, as a rider's two taps ask it.
    void aPlayIsAskedAgainAsAPauseAndAPlay()
    {
        auto player = make(clip, false);
        FakeVideoPlayback *video = fake(*player);
        settleAnswers();
        video->clearCalls();
        video->losePlays(1);
        player->setIsActive(true);
        settleAnswers();
        // The full log is compared, so order counts and an extra call fails too. The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(video->calls(), (QStringList{"play", "pause", "play"}));
        QVERIFY(video->isPlaying());
    }

    void theNoticePausesEveryPlayer()
    {
        auto first = make(clip, true);
        auto second = make(otherClip, true);
        // Both must be playing first, or the checks after the notice would pass without it having
        // done anything.
        QVERIFY(fake(*first)->isPlaying() && fake(*second)->isPlaying());
        Platform::current().shared<PauseVideosNotice>().post();
        QVERIFY(!fake(*first)->isPlaying());
        QVERIFY(!fake(*second)->isPlaying());
    }

    void sameAddressNeverReloads()
    {
        auto player = make(clip, false);
        FakeVideoPlayback *video = fake(*player);
        player->setUrl(clip);
        player->setIsActive(true);
        // The same object and a creation count of 1 together show that neither the repeated
        // address nor the activation made a second player.
        QCOMPARE(fake(*player), video);
        QCOMPARE(p.videoPlayers->created().size(), 1);
        QVERIFY(video->isPlaying());
    }

    void aFailureShowsTheTextAndANewAddressClearsIt()
    {
        // The failure text depends on the language, so it is fixed before the failure is raised.
        p.setLanguage(QStringLiteral("en"));
        auto player = make(clip, true);
        // No first picture was sent, so it is the failure itself that ends the loading state.
        fake(*player)->emitFailure();
        QVERIFY(!player->loading());
        QCOMPARE(player->errorText(), QStringLiteral("This video cannot be played."));

        player->setUrl(otherClip);
        QVERIFY(player->errorText().isEmpty());
        QVERIFY(player->loading());
        // The list keeps an entry for each player made, including deleted ones: the size grows to
        // 2 while the first entry reads as null.
        QCOMPARE(p.videoPlayers->created().size(), 2);
        // The old player is gone, the new one plays the new address.
        QVERIFY(!p.videoPlayers->created().constFirst());
        QCOMPARE(fake(*player)->url(), otherClip);
        // The active flag was set before the failure and not touched since; the new player takes
        // it over and plays without another activation.
        QVERIFY(fake(*player)->isPlaying());
    }

    void unusableAddressesLoadNothing_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("empty") << QUrl();
        // Without a scheme the whole text is parsed as a relative path, so this address is not
        // empty and still must not load.
        QTest::newRow("no scheme") << QUrl(QStringLiteral("video.example/a.mp4"));
        QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)"));
    }

    void unusableAddressesLoadNothing()
    {
        QFETCH(QUrl, url);
        // The page is active here, so it is the address alone that keeps a player from being made.
        auto player = make(url, true);
        QVERIFY(!player->player());
        QVERIFY(!player->loading());
        QVERIFY(p.videoPlayers->created().isEmpty());
    }

    // The player (its thread, decoder and connection) goes at tear-down, not when the view's object
    // is deleted later; nothing that reaches the torn-down view makes a new one.
    void afterTearDownThePlayerIsGoneAndNoNoticeReachesIt()
    {
        auto player = make(clip, true);
        // A QPointer turns null when its object is destroyed. No event loop turn follows tearDown
        // before the check, so the player must be deleted inside that call and not by a deferred
        // delete.
        const QPointer<FakeVideoPlayback> video = fake(*player);
        player->tearDown();
        QVERIFY(!video);
        QVERIFY(!player->player());
        Platform::current().shared<PauseVideosNotice>().post();
        // Each of these calls would start or load a video on a live view: becoming active, a
        // usable new address, and an update. The count of 1 below is the player made before the
        // tear-down.
        player->setIsActive(true);
        player->setUrl(QUrl(QStringLiteral("https://videos.example/other.mp4")));
        player->update();
        QCOMPARE(p.videoPlayers->created().size(), 1);
    }
};

// As the class is declared in this source file, its moc output is included below to define the
// signals and slots machinery the test runner uses to find the cases.
QUILLMERE_TEST_GUILESS_MAIN(ShortVideoPlayerTest)
#include "ShortVideoPlayerTest.moc"
