/*
 * Runs the story strip's model on a virtual clock, mostly with scripted "listStories" answers and
 * once with the backend's own functions. A test puts its answer in place first, then sets the uid
 * and calls appear(), which starts the loading. From there it advances the clock to make timers
 * and delays fire, and waits on a condition, because the answers still have to come in through the
 * event loop. The tiles, the open viewer and the recorded calls then show what the strip did. A
 * fresh platform for each test keeps calls and clock time from leaking into the next one.
 */
#include "StoryFixtures.h"
#include "stories/StoryRailModel.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "SocialRepository.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace storyfixtures;

namespace {

// Holds the answer back until the test moves the clock on by `ms`. The entries are taken by value
// so that the coroutine keeps its own copy while it sleeps; the clock is only pointed to and has
// to outlive the sleep.
QCoro::Task<QVariant> listAfter(Clock *clock, qint64 ms, QVariantList entries)
{
    co_await clock->sleep(ms);
    co_return QVariantMap{{QStringLiteral("stories"), entries}};
}

} // namespace

// The story strip: its reloads, its tiles of live stories, the open viewer and the feed's flag, and
// two riders on one embedded backend.
class StoryRailTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QTemporaryDir files;

    int listCalls() const { return int(p.functions->callsTo(QStringLiteral("listStories")).size()); }

    static QStringList tileIds(const StoryRailModel &rail)
    {
        QStringList ids;
        for (const RideStory &story : rail.tiles()->stories())
            ids.append(story.id);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(files.isValid());
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
    }

    // The strips are locals of the tests and gone by now. Work they left queued runs while the
    // platform is still installed, and only then is the platform removed.
    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void theStripReloadsEveryMinuteWhileShown()
    {
        answerList(p, {storyEntry(QStringLiteral("a"), QStringLiteral("mara"), p.clock->nowMs() + hourMs)});
        StoryRailModel rail;
        // Watches the model's signals and rows during the loads and turns a breach of the item
        // model rules into a test failure.
        QAbstractItemModelTester tester(rail.tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        rail.setUid(QStringLiteral("me"));
        QCOMPARE(listCalls(), 0); // not on screen yet
        rail.appear();
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 1; }));
        QCOMPARE(listCalls(), 1);
        // Stops one millisecond short of the interval, so that the single millisecond below pins
        // the exact moment of the reload.
        p.clock->advance(StoryRailModel::reloadIntervalMs - 1);
        settle();
        QCOMPARE(listCalls(), 1);
        p.clock->advance(1);
        QVERIFY(waitFor([&] { return listCalls() == 2; }));

        rail.disappear();
        // Three intervals would bring three more calls if the timer outlived disappear().
        p.clock->advance(3 * StoryRailModel::reloadIntervalMs);
        settle();
        QCOMPARE(listCalls(), 2);
    }

    void onlyLiveStoriesAreTilesAndExpiredOnesLeaveAtTheNextReload()
    {
        const qint64 now = p.clock->nowMs();
        // "gone" expires exactly now and already counts as expired: a live story needs an expiry
        // later than the clock. "soon" has 30 seconds, which must stay below the reload interval
        // for the second half of the test.
        answerList(p, {storyEntry(QStringLiteral("soon"), QStringLiteral("mara"), now + 30'000),
                       storyEntry(QStringLiteral("gone"), QStringLiteral("jo"), now),
                       storyEntry(QStringLiteral("later"), QStringLiteral("ben"), now + hourMs)});
        StoryRailModel rail;
        QAbstractItemModelTester tester(rail.tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        rail.setUid(QStringLiteral("me"));
        rail.appear();
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 2; }));
        // The tiles keep the order of the answer, with the expired entry left out.
        QCOMPARE(tileIds(rail), QStringList({QStringLiteral("soon"), QStringLiteral("later")}));
        QCOMPARE(rail.tiles()->data(rail.tiles()->index(0), StoryListModel::NameRole).toString(),
                 QStringLiteral("mara_rides"));

        // The server still lists it; the strip drops it once it has expired.
        p.clock->advance(StoryRailModel::reloadIntervalMs);
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 1; }));
        QCOMPARE(tileIds(rail), QStringList({QStringLiteral("later")}));
        rail.disappear();
    }

    void theTilePictureFallsBackToTheStoryPicture()
    {
        const qint64 later = p.clock->nowMs() + hourMs;
        QVariantMap withAvatar = storyEntry(QStringLiteral("a"), QStringLiteral("mara"), later);
        withAvatar.insert(QStringLiteral("authorAvatarUrl"), QStringLiteral("https://files.example/mara.jpg"));
        QVariantMap emptyAvatar = storyEntry(QStringLiteral("b"), QStringLiteral("jo"), later);
        emptyAvatar.insert(QStringLiteral("authorAvatarUrl"), QString());
        // Three cases by row: an avatar, an avatar key with an empty text, and no avatar key at
        // all. Only the missing key falls back to the story's picture; the empty text counts as
        // given and yields an empty address.
        answerList(p, {withAvatar, emptyAvatar, storyEntry(QStringLiteral("c"), QStringLiteral("ben"), later)});
        StoryRailModel rail;
        rail.setUid(QStringLiteral("me"));
        rail.appear();
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 3; }));
        const auto picture = [&](int row) {
            return rail.tiles()->data(rail.tiles()->index(row), StoryListModel::PictureUrlRole).toUrl().toString();
        };
        QCOMPARE(picture(0), QStringLiteral("https://files.example/mara.jpg"));
        QCOMPARE(picture(1), QString());
        QCOMPARE(picture(2), QStringLiteral("https://files.example/c"));
        rail.disappear();
    }

    void theOpenStoryRaisesTheFeedsFlagAndHasAViewer()
    {
        const qint64 later = p.clock->nowMs() + hourMs;
        answerList(p, {storyEntry(QStringLiteral("a"), QStringLiteral("mara"), later),
                       storyEntry(QStringLiteral("b"), QStringLiteral("jo"), later)});
        StoryRailModel rail;
        rail.setUid(QStringLiteral("me"));
        rail.appear();
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 2; }));
        // Made before open(), so it sees the flag go up and come down. The step from "a" to "b"
        // must add no signal, which is why the count is 2 in the end.
        QSignalSpy showing(&rail, &StoryRailModel::isShowingChanged);

        rail.open(QStringLiteral("a"));
        QVERIFY(rail.isShowing());
        QVERIFY(rail.viewer());
        QCOMPARE(rail.viewer()->storyId(), QStringLiteral("a"));
        // The clock of the first viewer moves the store on; the strip makes a fresh viewer.
        p.clock->advance(5'000);
        // The viewer has to be fetched from the strip again after the step, since the one for "a"
        // has been replaced. Progress 0.0 shows that the new one starts from the beginning.
        QVERIFY(rail.viewer());
        QCOMPARE(rail.viewer()->storyId(), QStringLiteral("b"));
        QCOMPARE(rail.viewer()->progress(), 0.0);
        QVERIFY(rail.isShowing());

        rail.dismissViewer();
        QVERIFY(!rail.isShowing());
        QVERIFY(!rail.viewer());
        QCOMPARE(showing.count(), 2);

        rail.open(QStringLiteral("b"));
        // Leaving the screen with a story open closes the viewer too, without a dismissViewer().
        rail.disappear();
        QVERIFY(!rail.isShowing());
    }

    void anotherRiderEmptiesTheStripAndClosesTheViewerBeforeTheFirstAnswer()
    {
        const qint64 later = p.clock->nowMs() + hourMs;
        const QVariantList entries{storyEntry(QStringLiteral("a"), QStringLiteral("mara"), later)};
        Clock *clock = p.clock;
        // The one second delay opens a gap between the change of rider and the new answer, in
        // which the emptied strip can be seen.
        p.functions->setHandler(QStringLiteral("listStories"), LocalFunctions::Handler([clock, entries](QVariantMap, CallContext) {
                                    return listAfter(clock, 1'000, entries);
                                }));
        StoryRailModel rail;
        rail.setUid(QStringLiteral("me"));
        rail.appear();
        p.clock->advance(1'000);
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 1; }));
        rail.open(QStringLiteral("a"));
        QVERIFY(rail.isShowing());

        // The checks below follow without a turn of the event loop, so the clearing has to happen
        // inside setUid().
        rail.setUid(QStringLiteral("someone-else"));
        QCOMPARE(rail.tiles()->count(), 0);
        QVERIFY(!rail.viewer());
        QVERIFY(!rail.isShowing());
        // No second appear() is needed: a strip on screen asks again for the new uid by itself.
        p.clock->advance(1'000);
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 1; }));
        rail.disappear();
        p.clock->advance(1'000);
    }

    void twoRidersOnOneBackend()
    {
        registerFunctions(p);
        // Creating a rider also signs it in, so the order matters: after the second call "ben" is
        // the current account, and it is he who follows anna.
        const QString anna = createRider(p, QStringLiteral("anna"));
        createRider(p, QStringLiteral("ben"));
        awaitTask(SocialRepository().follow(anna));

        signIn(p, QStringLiteral("anna"));
        StoryStore annasStore;
        TaskProbe<void> publish(annasStore.publish(writePicture(files, QStringLiteral("ride.png"), QSize(800, 600))));
        QVERIFY(publish.waitDone());
        QVERIFY(!annasStore.error());

        signIn(p, QStringLiteral("ben"));
        StoryRailModel rail;
        rail.setUid(p.auth->currentAccount()->uid);
        rail.appear();
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 1; }));
        // A copy, because its id and expiry are still used after the strip has moved on.
        const RideStory story = rail.tiles()->stories().first();
        QCOMPARE(story.uid, anna);
        QCOMPARE(story.name, QStringLiteral("anna"));
        QVERIFY(!story.reported);

        rail.open(story.id);
        QVERIFY(rail.viewer());
        // The viewer asks the backend whether ben follows anna, so the answer comes later than the
        // viewer.
        QVERIFY(waitFor([&] { return rail.viewer()->following(); }));
        // Pauses the five second run, so that only the expiry can close the viewer below.
        rail.viewer()->touch();

        // A day later the story has expired: the open viewer closes within one wait, and the next
        // reload no longer brings it.
        p.clock->setWallTime(qint64(story.expires));
        // One wait of the viewer is 50 ms. The wall time stands exactly at the expiry, which is
        // enough to count as expired.
        p.clock->advance(50);
        QVERIFY(!rail.viewer());
        QVERIFY(!rail.isShowing());
        // Expiry closes the viewer but does not touch the tiles; they change with the next reload.
        QCOMPARE(rail.tiles()->count(), 1);
        p.clock->advance(StoryRailModel::reloadIntervalMs);
        QVERIFY(waitFor([&] { return rail.tiles()->count() == 0; }));
        rail.disappear();
    }
};

QUILLMERE_TEST_MAIN(StoryRailTest)
#include "StoryRailTest.moc"
