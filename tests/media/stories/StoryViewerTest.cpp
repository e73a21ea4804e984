/*
 * Runs the story viewer on virtual time against a real store and a follow graph scripted by the
 * test. open() fills the store, makes the viewer for the selected story and starts it; the tests
 * then advance the clock or send touches and read the store's selection. The viewer works on the
 * store through a plain pointer, so the store has to live longer, and the strip that would replace
 * a viewer after a step is absent here. Progress is checked as the share of five seconds, counted
 * in waits of 50 ms.
 */
#include "StoryFixtures.h"
#include "stories/StoryViewerModel.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace storyfixtures;

namespace {

// A follow graph whose answers a test sets; every call is counted.
class ScriptedFollowGraph final : public StoryFollowGraph
{
public:
    bool following = false;
    // The failure flags are read when a call is made, so a test can switch them between two calls.
    bool checkFails = false;
    bool writesFail = false;
    int checks = 0;
    // One entry per attempt, such as "unfollow mara", in order and including attempts that then
    // fail.
    QStringList writes;

    // An ordinary function that returns the task of another: the call is counted at once, and the
    // coroutine gets copies of the flags and does not touch this object.
    QCoro::Task<bool> isFollowing(QString) override
    {
        ++checks;
        return answer(checkFails, following);
    }
    QCoro::Task<> follow(QString target) override
    {
        writes.append(QStringLiteral("follow ") + target);
        return finish(writesFail);
    }
    QCoro::Task<> unfollow(QString target) override
    {
        writes.append(QStringLiteral("unfollow ") + target);
        return finish(writesFail);
    }

private:
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it, not whoever merely calls it.
    static QCoro::Task<bool> answer(bool fails, bool value)
    {
        if (fails)
            throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("offline"));
        co_return value;
    }
    static QCoro::Task<> finish(bool fails)
    {
        if (fails)
            throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("offline"));
        // Needed even without a value: it makes this function a coroutine, so that the throw above
        // goes into the task.
        co_return;
    }
};

} // namespace

// The viewer: its clock on virtual time, the expiry check, the tap zones, hidden stories and follows.
class StoryViewerTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::shared_ptr<ScriptedFollowGraph> graph;
    // Held by pointer so that init() can make it after the platform is installed and cleanup() can
    // drop it before the platform goes.
    std::unique_ptr<StoryStore> store;
    const QString me = QStringLiteral("me");

    RideStory story(const QString &id, const QString &author, qint64 expires, bool reported = false)
    {
        RideStory made = *RideStory::fromAnswer(storyEntry(id, author, expires));
        made.reported = reported;
        return made;
    }

    // Opens `selected` among `stories` in a viewer whose clock runs.
    std::unique_ptr<StoryViewerModel> open(const QList<RideStory> &stories, const RideStory &selected)
    {
        // The list and the selection have to be in the store before the viewer starts, since its
        // steps go from the selected story through this list. settle() then lets the answer of the
        // follow check arrive without moving the clock, so progress is still 0.
        store->setStories(stories);
        store->setSelected(selected);
        auto viewer = std::make_unique<StoryViewerModel>(selected, me, store.get(), graph);
        viewer->start();
        settle();
        return viewer;
    }

    // An empty id stands for a closed viewer.
    QString selectedId() const { return store->selected() ? store->selected()->id : QString(); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        graph = std::make_shared<ScriptedFollowGraph>();
        store = std::make_unique<StoryStore>();
    }

    void cleanup()
    {
        // The viewers are locals of the tests and already gone, so nothing points to the store any
        // more.
        store.reset();
        settle();
        Platform::uninstall();
    }

    void aStoryMovesOnAfterFiveSecondsAndTheLastOneCloses()
    {
        const qint64 later = p.clock->nowMs() + hourMs;
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), later);
        const RideStory b = story(QStringLiteral("b"), QStringLiteral("jo"), later);
        auto viewer = open({a, b}, a);
        // 4950 of 5000 ms is 0.99, one wait before the end; the next 50 ms fill the bar and move
        // the store on.
        p.clock->advance(4'950);
        QCOMPARE(selectedId(), QStringLiteral("a"));
        QCOMPARE(viewer->progress(), 0.99);
        p.clock->advance(50);
        QCOMPARE(viewer->progress(), 1.0);
        QCOMPARE(selectedId(), QStringLiteral("b"));

        // Takes over the strip's part: the first viewer stays at the end of "a", so "b" needs a
        // viewer of its own. With no story after "b", its end clears the selection.
        auto last = std::make_unique<StoryViewerModel>(b, me, store.get(), graph);
        last->start();
        p.clock->advance(5'000);
        QCOMPARE(selectedId(), QString());
    }

    void aFingerOnThePictureStopsTheClock()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs);
        auto viewer = open({a}, a);
        p.clock->advance(1'000);
        viewer->touch();
        p.clock->advance(10'000);
        // 1000 of 5000 ms, unchanged by the ten seconds under the finger.
        QCOMPARE(viewer->progress(), 0.2);
        QCOMPARE(selectedId(), QStringLiteral("a"));
        // Lifting the finger after a long rest still counts as a tap: forward, past the only story.
        viewer->release(300, 390, 0, 0);
        QCOMPARE(selectedId(), QString());
    }

    void anExpiredStoryClosesWithinOneWaitEvenWhilePaused()
    {
        // The expiry lies between two waits of 50 ms: the check at 2000 ms still finds the story
        // live, the one at 2050 ms finds it expired.
        const qint64 expires = p.clock->nowMs() + 2'020;
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), expires);
        const RideStory b = story(QStringLiteral("b"), QStringLiteral("jo"), expires + hourMs);
        auto viewer = open({a, b}, a);
        viewer->touch();
        p.clock->advance(2'000);
        QCOMPARE(selectedId(), QStringLiteral("a"));
        p.clock->advance(50);
        // Expiry closes the viewer and does not step on to "b", although that one is still live.
        QCOMPARE(selectedId(), QString());
    }

    void aReportedStoryWaitsHiddenUntilRevealed()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs, true);
        const RideStory b = story(QStringLiteral("b"), QStringLiteral("jo"), p.clock->nowMs() + hourMs);
        auto viewer = open({a, b}, a);
        QVERIFY(viewer->hidden());
        QVERIFY(!viewer->canReport());
        p.clock->advance(10'000);
        QCOMPARE(viewer->progress(), 0.0);
        // A tap in the left third would go back and, on the first story, close it. While the story
        // is hidden the tap is ignored, just as the clock stands still.
        viewer->release(10, 390, 0, 0);
        QCOMPARE(selectedId(), QStringLiteral("a"));

        viewer->reveal();
        QVERIFY(!viewer->hidden());
        // Revealing does not undo the report, so the story cannot be reported a second time.
        QVERIFY(!viewer->canReport());
        p.clock->advance(1'000);
        // The ten hidden seconds do not count: 1000 of 5000 ms since the reveal.
        QCOMPARE(viewer->progress(), 0.2);
    }

    void tapZonesAndTheMovementThreshold_data()
    {
        QTest::addColumn<double>("areaWidth");
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QString>("result");
        // "b" is the middle of three live stories: back is "a", forward "c", no move stays "b".
        for (const double width : {390.0, 300.0}) {
            const QByteArray at = " at width " + QByteArray::number(width);
            // 130 at width 390 and 100 at width 300. A tap goes back only below this value, so
            // 129.5 goes back and 130 goes forward.
            const double third = width / 3;
            QTest::newRow(("a tap left of a third goes back" + at).constData())
                << width << third - 0.5 << 0.0 << 0.0 << QStringLiteral("a");
            QTest::newRow(("a tap exactly at a third goes forward" + at).constData())
                << width << third << 0.0 << 0.0 << QStringLiteral("c");
            QTest::newRow(("a tap at the right edge goes forward" + at).constData())
                << width << width - 1 << 0.0 << 0.0 << QStringLiteral("c");
            // Each direction is judged on its own: 9 and -9 make a path of about 12.7 points, yet
            // neither reaches 10, so it remains a tap. A limit on the distance would turn it into
            // a drag.
            QTest::newRow(("a 9 point wobble each way is a tap" + at).constData())
                << width << 5.0 << 9.0 << -9.0 << QStringLiteral("a");
            QTest::newRow(("10 points to the side is a drag" + at).constData())
                << width << 5.0 << 10.0 << 0.0 << QStringLiteral("b");
            QTest::newRow(("10 points down is a drag" + at).constData())
                << width << 5.0 << 0.0 << -10.0 << QStringLiteral("b");
        }
        // In a window narrower than the screen, the zones follow the picture, not the screen.
        QTest::newRow("the right third of a narrow picture goes forward")
            << 300.0 << 250.0 << 0.0 << 0.0 << QStringLiteral("c");
        QTest::newRow("the left third of a narrow picture goes back")
            << 300.0 << 99.0 << 0.0 << 0.0 << QStringLiteral("a");
    }

    void tapZonesAndTheMovementThreshold()
    {
        QFETCH(double, areaWidth);
        QFETCH(double, startX);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QString, result);
        const qint64 later = p.clock->nowMs() + hourMs;
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), later);
        const RideStory b = story(QStringLiteral("b"), QStringLiteral("jo"), later);
        const RideStory c = story(QStringLiteral("c"), QStringLiteral("ben"), later);
        auto viewer = open({a, b, c}, b);
        viewer->touch();
        QVERIFY(viewer->paused());
        viewer->release(startX, areaWidth, dx, dy);
        // Lifting the finger resumes the viewer after a drag as well, which leaves the story as it
        // is.
        QVERIFY(!viewer->paused());
        QCOMPARE(selectedId(), result);
    }

    void aTapBackOnTheFirstStoryCloses()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs);
        auto viewer = open({a}, a);
        // Comes without a touch() before it. 10 lies below 390 / 3 = 130, so the tap goes back,
        // and in front of the first story there is nothing to show.
        viewer->release(10, 390, 0, 0);
        QCOMPARE(selectedId(), QString());
    }

    void followShowsTheCheckAndRevertsAFailedChange()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs);
        // Has to be set before open(), during which the one check is made and answered.
        graph->following = true;
        auto viewer = open({a}, a);
        QCOMPARE(graph->checks, 1);
        QVERIFY(viewer->following());

        viewer->toggleFollow();
        settle();
        QVERIFY(!viewer->following());
        QCOMPARE(graph->writes, QStringList({QStringLiteral("unfollow mara")}));

        graph->writesFail = true;
        // Made after the successful change, so it counts only the signals of the failing one.
        QSignalSpy changes(viewer.get(), &StoryViewerModel::followingChanged);
        viewer->toggleFollow();
        settle();
        QVERIFY(!viewer->following());
        QCOMPARE(changes.count(), 2); // shown at once, then taken back
        QCOMPARE(graph->writes.last(), QStringLiteral("follow mara"));
    }

    void aFailedFollowCheckShowsNotFollowing()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs);
        // The graph would say yes, so the "not following" below can only come from the failed
        // check.
        graph->following = true;
        graph->checkFails = true;
        auto viewer = open({a}, a);
        QVERIFY(!viewer->following());
        p.clock->advance(50);
        // 50 of 5000 ms: the failed check does not hold up the clock.
        QCOMPARE(viewer->progress(), 0.01);
    }

    void theOwnStoryHasNoFollowAndCanBeDeleted()
    {
        p.functions->setHandler(QStringLiteral("deleteStory"), LocalFunctions::PlainHandler(
                                                                   [](const QVariantMap &, const CallContext &) { return QVariant(); }));
        const RideStory mine = story(QStringLiteral("mine"), me, p.clock->nowMs() + hourMs);
        auto viewer = open({mine}, mine);
        QVERIFY(viewer->isOwn());
        // For the rider's own story the graph is not even asked, and toggleFollow() below writes
        // nothing.
        QCOMPARE(graph->checks, 0);
        viewer->toggleFollow();
        QVERIFY(graph->writes.isEmpty());
        viewer->report(QStringLiteral("Spam"));
        QCOMPARE(p.functions->callsTo(QStringLiteral("submitContentReport")).size(), 0);

        viewer->deleteStory();
        // deleteStory() gives no task to await, so the end of the deletion shows only in the
        // cleared selection.
        QVERIFY(waitFor([&] { return !store->selected(); }));
        QCOMPARE(p.functions->callsTo(QStringLiteral("deleteStory")).size(), 1);
    }

    void aStoppedViewerNeverMovesTheStore()
    {
        const RideStory a = story(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs);
        const RideStory b = story(QStringLiteral("b"), QStringLiteral("jo"), p.clock->nowMs() + hourMs);
        auto viewer = open({a, b}, a);
        p.clock->advance(2'000);
        viewer->stop();
        // Together with the two seconds before, far more than the five after which a running
        // viewer would move on to "b".
        p.clock->advance(10'000);
        QCOMPARE(selectedId(), QStringLiteral("a"));
        // Beyond stopping, the viewer is now destroyed; time that passes afterwards must not wake
        // anything that still reaches for the store.
        viewer.reset();
        p.clock->advance(10'000);
        QCOMPARE(selectedId(), QStringLiteral("a"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StoryViewerTest)
#include "StoryViewerTest.moc"
