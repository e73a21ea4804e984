#include "TestRunner.h"

#include "player/PressGesture.h"
#include "shorts/ShortPageState.h"

#include "state/FeedViewModel.h"

#include "Platform.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// A short's page on the test clock: tap to pause, double tap to like (never to unlike) with its
// heart, the 3 s watch interest that scrolling away cancels, the view report and the header's
// quiet mode; and the presses that make taps, double taps and holds.
class ShortPageStateTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<FeedViewModel> feed;

    std::unique_ptr<ShortPageState> page(bool active, bool liked = false)
    {
        auto state = std::make_unique<ShortPageState>();
        state->setFeed(feed.get());
        state->setLiked(liked);
        state->setFeedActive(true);
        state->setActive(active);
        return state;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        feed = std::make_unique<FeedViewModel>();
    }

    void cleanup()
    {
        feed.reset();
        Platform::uninstall();
    }

    void watchInterestAfterThreeSecondsOfPlay()
    {
        auto state = page(true);
        QSignalSpy watched(state.get(), &ShortPageState::watched);
        QSignalSpy viewed(state.get(), &ShortPageState::viewed);
        state->appear();
        QCOMPARE(viewed.size(), 1);
        QVERIFY(!feed->feedChromeQuiet());
        p.clock->advance(2'999);
        QCOMPARE(watched.size(), 0);
        p.clock->advance(1);
        QCOMPARE(watched.size(), 1);
        QVERIFY(feed->feedChromeQuiet());
    }

    void scrollingAwayWithinThreeSecondsRecordsNothing()
    {
        auto state = page(true);
        QSignalSpy watched(state.get(), &ShortPageState::watched);
        state->appear();
        p.clock->advance(2'000);
        state->setActive(false);
        p.clock->advance(10'000);
        QCOMPARE(watched.size(), 0);
        // Coming back starts a new 3 s wait.
        state->setActive(true);
        p.clock->advance(2'999);
        QCOMPARE(watched.size(), 0);
        p.clock->advance(1);
        QCOMPARE(watched.size(), 1);
    }

    void theHostGoingAwayCancelsTheWait()
    {
        auto state = page(true);
        QSignalSpy watched(state.get(), &ShortPageState::watched);
        state->appear();
        p.clock->advance(1'000);
        state->setFeedActive(false);
        QVERIFY(!state->playing());
        p.clock->advance(5'000);
        QCOMPARE(watched.size(), 0);
    }

    void viewedWhenBecomingActiveWhileTheHostIsActive()
    {
        auto state = page(false);
        QSignalSpy viewed(state.get(), &ShortPageState::viewed);
        state->appear();
        QCOMPARE(viewed.size(), 0);
        state->setActive(true);
        QCOMPARE(viewed.size(), 1);
        state->setFeedActive(false);
        state->setActive(false);
        state->setActive(true);
        QCOMPARE(viewed.size(), 1);
    }

    void aTapPausesAndASecondResumes()
    {
        auto state = page(true);
        QSignalSpy watched(state.get(), &ShortPageState::watched);
        state->appear();
        state->tap();
        QVERIFY(state->paused());
        QVERIFY(!state->playing());
        QVERIFY(!feed->feedChromeQuiet());
        p.clock->advance(5'000);
        QCOMPARE(watched.size(), 0);

        state->tap();
        QVERIFY(state->playing());
        // The restarted wait lifts the quiet mode again until it records the interest.
        QVERIFY(!feed->feedChromeQuiet());
        p.clock->advance(3'000);
        QVERIFY(feed->feedChromeQuiet());
        QCOMPARE(watched.size(), 1);
    }

    void aTapWorksOnAnInactivePageToo()
    {
        auto state = page(false);
        state->tap();
        QVERIFY(state->paused());
        state->setActive(true);
        QVERIFY(!state->playing());
    }

    // A lone tap is known only once the wait for a second one has passed. A tap that was also a tap
    // on something else (a tab of the header over the page, a tab of the shell) has by then taken
    // the rider away: landing on a page nobody sees, it must not leave that short standing still
    // when the rider comes back.
    void aTapThatLandsWhileTheHostIsGoneChangesNothing()
    {
        auto state = page(true);
        PressGesture gesture;
        connect(&gesture, &PressGesture::tapped, state.get(), &ShortPageState::tap);
        const QPointF at(100, 100);
        gesture.press(at);
        gesture.release(at);
        state->setFeedActive(false);
        p.clock->advance(1'000);
        QVERIFY(!state->paused());
        state->setFeedActive(true);
        QVERIFY(state->playing());
    }

    void aDoubleTapLikesButNeverUnlikes_data()
    {
        QTest::addColumn<bool>("liked");
        QTest::addColumn<int>("requests");
        QTest::newRow("not liked: one like") << false << 1;
        QTest::newRow("already liked: nothing is sent") << true << 0;
    }

    void aDoubleTapLikesButNeverUnlikes()
    {
        QFETCH(bool, liked);
        QFETCH(int, requests);
        auto state = page(true, liked);
        QSignalSpy likes(state.get(), &ShortPageState::likeRequested);
        state->doubleTap();
        QCOMPARE(likes.size(), requests);
        QCOMPARE(state->heartBurst(), 1);
        QVERIFY(state->heartShown());
        QVERIFY(!state->paused());
    }

    void aHeartShowsFor650Milliseconds()
    {
        auto state = page(true);
        state->doubleTap();
        p.clock->advance(649);
        QVERIFY(state->heartShown());
        p.clock->advance(1);
        QVERIFY(!state->heartShown());
        // A double tap after the heart faded shows a new one for the full time.
        state->doubleTap();
        QCOMPARE(state->heartBurst(), 2);
        p.clock->advance(0);
        QVERIFY(state->heartShown());
        p.clock->advance(649);
        QVERIFY(state->heartShown());
        p.clock->advance(1);
        QVERIFY(!state->heartShown());
    }

    void aQuickSecondDoubleTapReplacesTheHeart()
    {
        auto state = page(true);
        state->doubleTap();
        p.clock->advance(200);
        state->doubleTap();
        QCOMPARE(state->heartBurst(), 2);
        // The first heart's cut-short wait still hides the heart at once.
        p.clock->advance(0);
        QVERIFY(!state->heartShown());
        p.clock->advance(650);
        QVERIFY(!state->heartShown());
    }

    void pressesMakeTapsDoubleTapsAndHolds()
    {
        PressGesture gesture;
        QSignalSpy taps(&gesture, &PressGesture::tapped);
        QSignalSpy doubles(&gesture, &PressGesture::doubleTapped);
        QSignalSpy holds(&gesture, &PressGesture::holdBegan);
        QSignalSpy releases(&gesture, &PressGesture::holdEnded);
        const QPointF at(100, 100);

        // A lone tap counts once the double-tap window has passed.
        gesture.press(at);
        p.clock->advance(50);
        gesture.release(at);
        QCOMPARE(taps.size(), 0);
        p.clock->advance(300);
        QCOMPARE(taps.size(), 1);

        // Two quick taps are one double tap and no tap.
        gesture.press(at);
        gesture.release(at);
        p.clock->advance(120);
        gesture.press(at);
        gesture.release(at);
        p.clock->advance(1'000);
        QCOMPARE(doubles.size(), 1);
        QCOMPARE(taps.size(), 1);

        // A still press of 250 ms is a hold while the finger stays, and no tap.
        gesture.press(at);
        p.clock->advance(249);
        QCOMPARE(holds.size(), 0);
        p.clock->advance(1);
        QCOMPARE(holds.size(), 1);
        p.clock->advance(2'000);
        gesture.release(at);
        QCOMPARE(releases.size(), 1);
        p.clock->advance(1'000);
        QCOMPARE(taps.size(), 1);

        // A press the pager takes over as a drag is nothing for the video.
        gesture.press(at);
        gesture.move(QPointF(100, 40));
        p.clock->advance(500);
        gesture.cancel();
        p.clock->advance(1'000);
        QCOMPARE(holds.size(), 1);
        QCOMPARE(taps.size(), 1);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ShortPageStateTest)
#include "ShortPageStateTest.moc"
