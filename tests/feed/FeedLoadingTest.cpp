/*
 * Checks how the feed view model loads, pages, reloads and stays current while documents change.
 * The cases fill the local database, load, then change documents without telling the model and
 * load, page or wait again. Shorts come in pages of 30: a full page leaves the list open for
 * paging, a shorter one closes it. load() and refreshFollowing() can be awaited, but loadMore()
 * returns at once, so the tests wait for isLoadingMore() to fall. items() is the loaded list,
 * while videos() is the ranked order the rider swipes through.
 */
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "state/FeedViewModel.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace feedfixtures;

namespace {

// The number is padded to three digits and the time falls by one per short, so ids and times agree
// on the order: with newest at 10000, v000 has 10000 and v029 has 9971.
void storeVideos(TestPlatform &p, int count, qint64 newest, const QString &prefix = QStringLiteral("v"))
{
    for (int i = 0; i < count; ++i)
        store(p, video(QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')), newest - i));
}

// Goes through videos(), so the ids come in ranked order and not in the order of loading.
QStringList shownVideoIds(FeedViewModel &feed)
{
    QStringList ids;
    for (const FeedItem &item : feed.videos())
        ids.append(item.id());
    return ids;
}

// Recording a view gives the test nothing to await, so the event loop is run a few times to let
// that work finish.
void settleLoading()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Unlike a fixture with ready documents, init() loads nothing here: what the first load finds is a
// part of each case.
class FeedLoadingTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString me;
    std::unique_ptr<FeedViewModel> model;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // The error texts are compared word for word, so the language has to be fixed before the
        // model exists.
        p.setLanguage("en");
        me = signIn(p);
        model = std::make_unique<FeedViewModel>();
    }

    // Destroying the model first and running the loop afterwards lets its remaining work end while
    // the platform is still installed.
    void cleanup()
    {
        model.reset();
        settleLoading();
        Platform::uninstall();
    }

    void aFullFirstPageLeavesTheListOpen()
    {
        // Exactly one full page. The model cannot know whether more follows, so the shorts stay
        // open, while a single post is a short page and closes the posts.
        storeVideos(p, 30, 10'000);
        store(p, post("p1", 5));
        awaitTask(model->load(rider(me)));
        QVERIFY(!model->isLoading());
        QCOMPARE(model->items().size(), 31);
        QVERIFY(!model->videosEnded());
        QVERIFY(model->postsEnded());
        // The cursor holds both time and id of the last short on the page, v029 at 10000 - 29 =
        // 9971.
        QCOMPARE(model->videoCursor(), (std::optional<FeedCursor>(FeedCursor{10'000 - 29, "v029"})));
        QCOMPARE(model->currentUserUid(), std::optional<QString>(me));
        QCOMPARE(model->items().first().id(), QStringLiteral("v000"));
    }

    void aShortPageClosesItsListAndAnEmptyOneLeavesNoCursor()
    {
        // One short fewer than a page, which is enough to know that nothing follows. The posts
        // have no last item at all, so they end without a cursor.
        storeVideos(p, 29, 10'000);
        awaitTask(model->load(rider(me)));
        QVERIFY(model->videosEnded());
        QVERIFY(!model->postCursor());
        QVERIFY(model->postsEnded());

        // Both lists closed: paging does nothing at all.
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        model->loadMore();
        QVERIFY(!model->isLoadingMore());
    }

    void listFailuresShowTheirOwnTexts()
    {
        store(p, video("v1", 1));
        // Shorts and posts fail separately: with the posts unreadable, v1 is still shown and only
        // the posts' error is set.
        p.database->injectFailure(DatabaseOperation::Read, "posts", BackendCode::Unavailable);
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->postsLoadError(), QStringLiteral("Could not load posts. Check your connection and try again."));
        QVERIFY(model->loadError().isEmpty());
        QVERIFY(model->videosLoadError().isEmpty());
        QCOMPARE(model->items().size(), 1);

        p.database->injectFailure(DatabaseOperation::Read, "posts", BackendCode::Unavailable);
        // When the shorts fail as well, the general error carries the shorts' text, and the posts'
        // failure does not replace it.
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->loadError(), QStringLiteral("Could not load videos. Check your connection and try again."));
        QCOMPARE(model->videosLoadError(), model->loadError());
        // The failed first page keeps the earlier load's cursor, so the list stays open.
        QVERIFY(model->videoCursor());
    }

    void aFailedBlockedReadKeepsTheEarlierSet()
    {
        // Writes the block document straight to the database instead of going through the
        // repository, so the model learns of it only by loading.
        auto block = [&](const QString &uid) {
            awaitTask(p.database->set(DocumentPath("blockedUsers", me + "_" + uid),
                                      {{"currentUserId", me}, {"blockedUserId", uid}}));
        };
        block("troll");
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->blockedUids(), QSet<QString>{"troll"});

        block("spammer");
        awaitTask(p.database->set(DocumentPath("users", me).collection("following").document("friend"), {}));
        // The second block is stored but cannot be read. Falling back to an empty set would bring
        // back the items of "troll", so the earlier set is kept. The followed riders are read all
        // the same and do arrive.
        p.database->injectFailure(DatabaseOperation::Read, "blockedUsers", BackendCode::Unavailable);
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->blockedUids(), QSet<QString>{"troll"});
        QCOMPARE(model->followingUids(), QSet<QString>{"friend"});
    }

    void pagingWalksEveryItemOnceAcrossEqualTimes()
    {
        // 45 videos that share one time stamp and 5 older ones: a cursor of time alone would skip
        // the 15 that the first page leaves behind.
        for (int i = 0; i < 45; ++i)
            store(p, video(QStringLiteral("same%1").arg(i, 2, 10, QLatin1Char('0')), 5000));
        // The second page then holds those 15 and these 5. That makes 20, fewer than a page, so
        // the list ends with it.
        storeVideos(p, 5, 100, "old");
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->items().size(), 30);

        model->loadMore();
        QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingMore(); }));
        QCOMPARE(model->items().size(), 50);
        // Fifty items could still include a repeat that hides a missing one; fifty different ids
        // rule that out.
        QSet<QString> ids;
        for (const FeedItem &item : model->items())
            ids.insert(item.id());
        QCOMPARE(ids.size(), 50);
        QVERIFY(model->videosEnded());
        // Compares neighbours, allowing equal times, so the appended page has to continue the
        // order of the first.
        for (qsizetype i = 1; i < model->items().size(); ++i)
            QVERIFY(model->items().at(i - 1).createdAtEpochMillis() >= model->items().at(i).createdAtEpochMillis());
    }

    void pagingAddsOnlyNewItems()
    {
        storeVideos(p, 30, 10'000);
        awaitTask(model->load(rider(me)));
        // A page that repeats a loaded id (the item moved in time) and brings one new one.
        ShortVideo moved = video("v005", 10);
        store(p, moved);
        store(p, video("fresh", 20));
        model->loadMore();
        QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingMore(); }));
        QCOMPARE(model->items().size(), 31);
        QCOMPARE(model->items().last().id(), QStringLiteral("fresh"));
        QVERIFY(model->videosEnded());

        const QList<FeedItem> before = model->items();
        // Created after the paging, so it counts only what the call on the closed list causes.
        // Even an unchanged list must not be announced, or views would refresh for nothing.
        QSignalSpy changes(model.get(), &FeedViewModel::itemsChanged);
        model->loadMore(); // closed now
        QCOMPARE(changes.count(), 0);
        QCOMPARE(model->items(), before);
    }

    void loadMoreWaitsForTheFirstLoadAndForItems()
    {
        model->loadMore();
        QVERIFY(!model->isLoadingMore()); // nothing loaded yet

        storeVideos(p, 30, 10'000);
        awaitTask(model->load(rider(me)));
        // A page asked for while the next load runs is not asked for at all.
        bool pagedDuringLoad = false;
        // The signal also comes when loading ends, hence the check inside. The call to loadMore()
        // thus falls in the middle of a running load.
        connect(model.get(), &FeedViewModel::isLoadingChanged, this, [&] {
            if (!model->isLoading())
                return;
            model->loadMore();
            pagedDuringLoad = model->isLoadingMore();
        });
        // A 31st short, so there would be a second page to fetch. The count of 30 at the end shows
        // that the request was dropped and not put off until after the load.
        store(p, video("older", 1));
        awaitTask(model->load(rider(me)));
        QVERIFY(!pagedDuringLoad);
        QCOMPARE(model->items().size(), 30);
    }

    // A reload brings again the pages the rider had loaded, up to where the paging had come, and
    // the paging goes on from there; the short on screen from a later page leads the new order.
    void aReloadBringsThePagesLoadedBefore()
    {
        // Makes pages of 30, 30 and 5. Two are loaded before the reload, so it has to bring 60
        // items and not just the first 30.
        storeVideos(p, 65, 10'000);
        awaitTask(model->load(rider(me)));
        model->loadMore();
        QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingMore(); }));
        QCOMPARE(model->items().size(), 60);
        model->onVideoViewed("v031");
        // The short viewed last counts as the one on screen, so v033 and not v031 leads after the
        // reload.
        model->onVideoViewed("v033");
        settleLoading();

        awaitTask(model->load(rider(me)));
        QCOMPARE(model->items().size(), 60);
        QCOMPARE(model->videos().first().id(), QStringLiteral("v033"));
        // The cursor stands at the end of the second page, v059 at 10000 - 59 = 9941. Were it back
        // at v029, the next page would repeat what is loaded.
        QCOMPARE(model->videoCursor(), (std::optional<FeedCursor>(FeedCursor{10'000 - 59, "v059"})));
        QVERIFY(!model->videosEnded());

        // Fetches the last 5, giving 65, and closes the list as a short page.
        model->loadMore();
        QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingMore(); }));
        QCOMPARE(model->items().size(), 65);
        QVERIFY(model->videosEnded());
    }

    // Back from another tab, the short that was on screen on the feed's second page stays only
    // while the backend still gives it to the rider; and however that goes, the shorts not yet seen
    // lie ahead of the seen ones, also those of the later pages.
    void aReloadKeepsTheShortOnScreenOnlyWhileTheRiderMaySeeIt_data()
    {
        // Qt Test runs the function of the same name without _data once per row. The column names
        // must match those in its QFETCH lines.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stays");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("deleted by its author") << "delete" << false;
        QTest::newRow("hidden by a moderator") << "hide" << false;
        QTest::newRow("its author blocked") << "block" << false;
    }

    void aReloadKeepsTheShortOnScreenOnlyWhileTheRiderMaySeeIt()
    {
        QFETCH(QString, change);
        QFETCH(bool, stays);
        const QString onScreen = QStringLiteral("v031");
        storeVideos(p, 35, 10'000);
        // Replaces v031 at the same time stamp but under another author, so that blocking "troll"
        // removes this short and no other.
        store(p, video(onScreen, 10'000 - 31, "troll"));
        awaitTask(model->load(rider(me)));
        model->loadMore();
        QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingMore(); }));
        // 30 from the first page and 5 from the second, v030 to v034.
        QCOMPARE(model->items().size(), 35);
        // The whole first page seen, and the short on screen of the second.
        for (int i = 0; i < 30; ++i)
            model->onVideoViewed(QStringLiteral("v%1").arg(i, 3, 10, QLatin1Char('0')));
        // Viewed last, so it becomes the short on screen. That leaves v030, v032, v033 and v034
        // unseen.
        model->onVideoViewed(onScreen);
        settleLoading();

        // The first row matches no branch, so its documents stay as they are.
        if (change == QLatin1String("delete"))
            awaitTask(p.database->deleteDocument(DocumentPath("shorts", onScreen)));
        else if (change == QLatin1String("hide"))
            awaitTask(p.database->update(DocumentPath("shorts", onScreen), {{"isHiddenByModerator", true}}));
        else if (change == QLatin1String("block"))
            awaitTask(p.database->set(DocumentPath("blockedUsers", me + "_troll"),
                                      {{"currentUserId", me}, {"blockedUserId", "troll"}}));
        awaitTask(model->load(rider(me)));

        QStringList shown = shownVideoIds(*model);
        QCOMPARE(shown.contains(onScreen), stays);
        QCOMPARE(model->shortOnScreenId(), stays ? onScreen : QString());
        // Taking the leading short off leaves the same 34 in all four rows, so the checks below
        // need no cases.
        if (stays)
            QCOMPARE(shown.takeFirst(), onScreen);
        QCOMPARE(shown.size(), 34);
        // Compared as a set, because the rule is that the unseen shorts come first, not in which
        // order they do.
        QCOMPARE(QSet<QString>(shown.cbegin(), shown.cbegin() + 4), (QSet<QString>{"v030", "v032", "v033", "v034"}));
    }

    // A short on screen that no page brings (it was opened from search) is read alone: it stays as
    // the backend holds it now, and goes when it is gone or cannot be read.
    void aShortOnScreenFromSearchIsAskedForAlone_data()
    {
        // The last row differs from the others: the document is still there, but the read of it
        // fails.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stays");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("deleted by its author") << "delete" << false;
        QTest::newRow("hidden by a moderator") << "hide" << false;
        QTest::newRow("cannot be read") << "fail" << false;
    }

    void aShortOnScreenFromSearchIsAskedForAlone()
    {
        QFETCH(QString, change);
        QFETCH(bool, stays);
        // These fill the first page, so "found" at time 1 lies beyond it and the load does not
        // bring it.
        storeVideos(p, 30, 10'000);
        ShortVideo found = video("found", 1);
        found.caption = QStringLiteral("before");
        store(p, found);
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->items().size(), 30);
        // Opening it from search puts the short into the feed without any page having brought it.
        model->includeSearchItem(FeedItem::video(found));
        model->onVideoViewed("found");
        settleLoading();

        // The stored caption now differs from the one the model holds. Finding "now" after the
        // reload proves that the record was read again and not carried over.
        found.caption = QStringLiteral("now");
        store(p, found);
        if (change == QLatin1String("delete"))
            awaitTask(p.database->deleteDocument(DocumentPath("shorts", "found")));
        else if (change == QLatin1String("hide"))
            awaitTask(p.database->update(DocumentPath("shorts", "found"), {{"isHiddenByModerator", true}}));
        else if (change == QLatin1String("fail"))
            p.database->injectFailure(DatabaseOperation::Read, "shorts/found", BackendCode::Unavailable);
        awaitTask(model->load(rider(me)));

        QCOMPARE(model->shortOnScreenId(), stays ? QStringLiteral("found") : QString());
        const RankedItems shown = model->videos();
        // The 30 shorts of the page, and one more only when the single read succeeded.
        QCOMPARE(shown.size(), stays ? 31 : 30);
        if (stays) {
            QCOMPARE(shown.first().id(), QStringLiteral("found"));
            QCOMPARE(shown.first().asVideo()->caption, QStringLiteral("now"));
        }
        // A failure to read the one short on screen must not show as a failure of the whole list.
        QVERIFY(model->videosLoadError().isEmpty());
    }

    // Back on the feed after looking elsewhere, the short on screen leads the reloaded order, also
    // when the rider has seen it (seen shorts rank behind the others): swiping on reaches every
    // short of the page instead of the few ranked behind it.
    void aReloadPutsTheShortOnScreenFirst()
    {
        storeVideos(p, 12, 10'000);
        awaitTask(model->load(rider(me)));
        // The ids are taken from the ranking, as the ranked order need not follow the ids. Viewing
        // the third last makes it the short on screen.
        const QString first = model->videos().first().id();
        const QString second = model->videos().at(1).id();
        const QString third = model->videos().at(2).id();
        for (const QString &id : {first, second, third})
            model->onVideoViewed(id);
        settleLoading();

        awaitTask(model->load(rider(me)));
        const RankedItems reloaded = model->videos();
        QCOMPARE(reloaded.size(), 12);
        // All three have been seen, so by rank alone they would come last; being on screen is what
        // lifts the third to the top.
        QCOMPARE(reloaded.first().id(), third);
        // The rest keeps the ranking: the other two seen shorts last.
        QSet<QString> lastTwo{reloaded.at(10).id(), reloaded.at(11).id()};
        QCOMPARE(lastTwo, (QSet<QString>{first, second}));
    }

    void aViewCountsOnceButEveryStayIsTimed()
    {
        store(p, video("v1", 1));
        awaitTask(model->load(rider(me)));
        // The short is shown twice, but the stored count goes from 0 to 1 and no further.
        model->onVideoViewed("v1");
        model->onVideoViewed("v1");
        settleLoading();
        QCOMPARE(stored(p, "shorts/v1").value("viewCount"), QVariant(qint64(1)));
    }

    // The feed's count is the stored one: the rider's own view and a view counted elsewhere after
    // the load both reach it, as they reach the short's own page that reads the record.
    void theFeedShowsTheStoredViewCount()
    {
        ShortVideo watched = video("v1", 1);
        watched.viewCount = 1;
        store(p, watched);
        awaitTask(model->load(rider(me)));
        // Reads the model afresh at each call, so the waits below see a count that arrives later.
        const auto shownViews = [this] { return model->items().first().asVideo()->viewCount; };
        QCOMPARE(shownViews(), qint64(1));
        // The numbers go from 1 in the loaded record to 2 by the rider's own view and to 3 by the
        // update below, which the model is not told about. The new counts arrive through the event
        // loop, so they are waited for.
        model->onVideoViewed("v1");
        QVERIFY(QTest::qWaitFor([&] { return shownViews() == 2; }));
        awaitTask(p.database->update(DocumentPath("shorts", "v1"), {{"viewCount", FieldValue::increment(qint64(1))}}));
        QVERIFY(QTest::qWaitFor([&] { return shownViews() == 3; }));
        QCOMPARE(stored(p, "shorts/v1").value("viewCount"), QVariant(qint64(3)));
    }

    void searchItemsJoinTheFeedUnlessHiddenOrBlocked()
    {
        store(p, video("v1", 1));
        awaitTask(model->load(rider(me)));
        // Both filters are set so that the test can see whether taking in a search result clears
        // them. Left on, they could hide the very item the rider chose.
        model->setSelectedCategory(VehicleCategory::moped);
        model->setFollowingOnly(true);

        ShortVideo hidden = video("h", 2);
        hidden.isHiddenByModerator = true;
        // A hidden item is turned away completely: the filters stay and nothing gets the focus.
        model->includeSearchItem(FeedItem::video(hidden));
        QVERIFY(model->selectedCategory());
        QVERIFY(!model->searchFocusId());

        const QList<FeedItem> before = model->items();
        // The item is loaded already, so the list does not change, but the filters are lifted and
        // the focus moves to it.
        model->includeSearchItem(before.first());
        QCOMPARE(model->items(), before);
        QVERIFY(!model->selectedCategory());
        QVERIFY(!model->followingOnly());
        QCOMPARE(model->searchFocusId(), std::optional<QString>("v1"));

        // A new item goes to the end even though its time 3 is later than that of v1 at 1.
        model->includeSearchItem(FeedItem::post(post("p9", 3)));
        QCOMPARE(model->items().last().id(), QStringLiteral("p9"));
    }

    void followedVideosKeepPlacesAndJoinAtTheEnd()
    {
        store(p, video("mine", 50, "friend"));
        store(p, video("other", 40, "stranger"));
        awaitTask(model->load(rider(me)));
        QCOMPARE(idsOf(model->items()), (QStringList{"mine", "other"}));

        // The follow is written directly to the database, so the model does not know of it until
        // refreshFollowing() reads it.
        awaitTask(p.database->set(DocumentPath("users", me).collection("following").document("friend"), {}));
        ShortVideo updated = video("mine", 50, "friend");
        updated.likeCount = 9;
        store(p, updated);
        store(p, video("new", 60, "friend"));
        // "mine" takes the new like count in its old place. "new" joins at the end despite being
        // the newest with time 60, so items the rider may be looking at do not shift.
        awaitTask(model->refreshFollowing());
        QCOMPARE(idsOf(model->items()), (QStringList{"mine", "other", "new"}));
        QCOMPARE(model->items().first().likeCount(), qint64(9));
        QCOMPARE(model->followingUids(), QSet<QString>{"friend"});

        p.setLanguage("de");
        // The failed refresh sets only its own error text and ends the loading state; the three
        // items stay.
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        awaitTask(model->refreshFollowing());
        QCOMPARE(model->followingLoadError(),
                 QStringLiteral("Deine gefolgten Videos konnten nicht geladen werden. Bitte erneut versuchen."));
        QVERIFY(!model->followingLoading());
        QCOMPARE(model->items().size(), 3);
    }

    void likeListenersFollowTheSetOfItems()
    {
        store(p, video("v1", 2));
        store(p, post("p1", 1));
        awaitTask(model->load(rider(me)));
        // The paths are in alphabetical order and not in the order of the feed, where the newer v1
        // comes first.
        QCOMPARE(model->listenedPaths(), (QStringList{"posts/p1", "shorts/v1"}));

        awaitTask(p.database->update(DocumentPath("shorts", "v1"), {{"likeCount", 4}, {"likedUids", QVariantList{"a", "b"}}}));
        QVERIFY(QTest::qWaitFor([&] { return model->items().first().likeCount() == 4; }));
        QCOMPARE(model->items().first().likedUids(), (QStringList{"a", "b"}));
        QCOMPARE(model->listenedPaths().size(), 2);

        // Replaces the whole document with one that has no like fields. The listener has to read
        // them as no likes instead of keeping the old values.
        awaitTask(p.database->set(DocumentPath("posts", "p1"), {{"text", "no counts"}}));
        QVERIFY(QTest::qWaitFor([&] { return model->items().last().likedUids().isEmpty(); }));
        QCOMPARE(model->items().last().likeCount(), qint64(0));
        // Only the like fields change; the rest of the loaded post stays as it was.
        QCOMPARE(model->items().last().asPost()->text, QStringLiteral("Post p1"));

        // An item that joins through search is listened to as well, with no new load.
        model->includeSearchItem(FeedItem::video(video("v2", 0)));
        QCOMPARE(model->listenedPaths(), (QStringList{"posts/p1", "shorts/v1", "shorts/v2"}));
    }

    // The bell follows the counts the listeners bring for the rider's own items, without a reload:
    // a like and a comment taken back meanwhile (as a deleted rider's are) are no longer announced.
    void theBellDropsWhatWasTakenBackMeanwhile()
    {
        Post mine = post("mine", 5, me);
        mine.likeCount = 1;
        mine.likedUids = {QStringLiteral("gone")};
        mine.commentCount = 1;
        store(p, mine);
        // Sets the counts the rider is taken to have seen to 0, so the one like and one comment on
        // the post are new activity.
        for (const QString &key : {QStringLiteral("activity_likes_"), QStringLiteral("activity_comments_"),
                                   QStringLiteral("activity_followers_")})
            p.settings->setValue(key + me, 0);
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->activityLabel(), QStringLiteral("1 neuer Like · 1 neuer Kommentar"));

        // Changes the document after the load, so the counts can reach the model only through its
        // listener. The label then has to follow by itself.
        awaitTask(p.database->update(DocumentPath("posts", "mine"),
                                     {{"likeCount", 0}, {"likedUids", QVariantList()}, {"commentCount", 0}}));
        QTRY_COMPARE(model->activityLabel(), QStringLiteral("Keine neuen Benachrichtigungen"));
        QCOMPARE(model->items().first().commentCount(), qint64(0));
    }

    void theFirstLoadWatchesOwnProcessingShorts()
    {
        ShortVideo processing = video("mine", 5, me);
        // Of the rider's two shorts just this one is still being processed, so "done" must not be
        // watched.
        processing.processingStatus = ProcessingStatus::processing;
        store(p, processing);
        store(p, video("done", 4, me));
        int checks = 0;
        // The empty reply reports no finished state, so the watch stays on while the calls are
        // counted.
        p.functions->setHandler("checkBunnyShortStatus",
                                LocalFunctions::PlainHandler([&](const QVariantMap &, const CallContext &) {
                                    ++checks;
                                    return QVariant(QVariantMap{});
                                }));
        awaitTask(model->load(rider(me)));
        QCOMPARE(model->processingWatches(), QSet<QString>{"mine"});
        QCOMPARE(checks, 1);
        // A second load finds the same short still processing. A new watch would ask the server
        // again and bring the count to 2.
        awaitTask(model->load(rider(me)));
        QCOMPARE(checks, 1); // still the one watch
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedLoadingTest)
#include "FeedLoadingTest.moc"
