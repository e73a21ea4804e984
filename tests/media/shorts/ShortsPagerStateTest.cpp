#include "PagerVideos.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "player/PauseVideosNotice.h"
#include "shorts/ShortsPagerState.h"

#include "FeedItemListModel.h"
#include "state/FeedViewModel.h"

#include "Platform.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr double pageHeight = 800;

} // namespace

// The pager's decisions over a feed state's short videos: the first page, the page in the middle,
// the requests for more, the jump to a search result, and the pause notice.
class ShortsPagerStateTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<FeedViewModel> feed;
    FeedItemListModel *list = nullptr;
    std::unique_ptr<ShortsPagerState> pager;
    std::unique_ptr<QSignalSpy> loadMore;
    std::unique_ptr<QSignalSpy> pauses;

    QString idAt(int row) const { return list->data(list->index(row), FeedItemListModel::ItemIdRole).toString(); }

    void show(int count)
    {
        feed->setItems(pagerVideos(count));
        pager->appear();
        pager->setScroll(0, pageHeight);
    }

    void scrollToRow(int row) { pager->setScroll(row * pageHeight, pageHeight); }

    // A signed-in rider whose feed has loaded the shorts `ids`, ranked in that order, on the pager
    // on screen.
    User showRankedShorts(const QStringList &ids)
    {
        screenfixtures::registerFunctions(p);
        User rider;
        rider.uid = screenfixtures::signInRider(p);
        screenfixtures::storeRankedShorts(p, rider.uid, ids);
        awaitTask(feed->load(rider));
        pager->appear();
        return rider;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        feed = std::make_unique<FeedViewModel>();
        list = new FeedItemListModel(feed.get(), FeedItemListModel::Kind::Videos, feed.get());
        new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, feed.get());
        pager = std::make_unique<ShortsPagerState>();
        pager->setFeed(feed.get());
        pager->setItems(list);
        pager->setFeedActive(true);
        loadMore = std::make_unique<QSignalSpy>(pager.get(), &ShortsPagerState::loadMoreRequested);
        pauses = std::make_unique<QSignalSpy>(&Platform::current().shared<PauseVideosNotice>(), &PauseVideosNotice::posted);
    }

    void cleanup()
    {
        pauses.reset();
        loadMore.reset();
        pager.reset();
        feed.reset();
        Platform::uninstall();
    }

    void noItemsNoPageNoRequest()
    {
        show(0);
        QVERIFY(pager->activeId().isEmpty());
        QCOMPARE(loadMore->size(), 0);
    }

    void theFirstPageIsActiveAndAsksForMore_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("requests");
        QTest::newRow("one item") << 1 << 1;
        QTest::newRow("five items") << 5 << 1;
        QTest::newRow("six items") << 6 << 0;
    }

    void theFirstPageIsActiveAndAsksForMore()
    {
        QFETCH(int, count);
        QFETCH(int, requests);
        show(count);
        QCOMPARE(pager->activeId(), idAt(0));
        QCOMPARE(loadMore->size(), requests);
    }

    void swipingAmongTheLastFiveAsksAtEveryChange()
    {
        show(6);
        scrollToRow(1);
        QCOMPARE(pager->activeId(), idAt(1));
        QCOMPARE(loadMore->size(), 1);
        // Scrolling within the page changes nothing.
        pager->setScroll(pageHeight + 100, pageHeight);
        QCOMPARE(loadMore->size(), 1);
        scrollToRow(2);
        scrollToRow(1);
        QCOMPARE(loadMore->size(), 3);
        scrollToRow(0);
        QCOMPARE(loadMore->size(), 3);
    }

    void itemsArrivingLaterMakeTheFirstActive()
    {
        pager->appear();
        pager->setScroll(0, pageHeight);
        QVERIFY(pager->activeId().isEmpty());
        feed->setItems(pagerVideos(3));
        QCOMPARE(pager->activeId(), idAt(0));
    }

    // The screen showed something else in the pager's place (a reload's loading state, say) and then
    // a new pager: it starts on the short the rider had on screen, which the view is asked to show,
    // and that short is still paused. A feed whose rider saw nothing yet starts on its first short.
    void aNewPagerForTheFeedStartsOnTheShortOnScreenAndItsPause()
    {
        show(8);
        scrollToRow(5);
        const QString watched = idAt(5);
        QCOMPARE(pager->activeId(), watched);
        feed->onVideoViewed(watched); // as its page reports it
        pager->rememberPause(watched, true);
        pager->disappear();
        pager.reset();

        ShortsPagerState again;
        QSignalSpy jumps(&again, &ShortsPagerState::scrollToIndexRequested);
        again.setFeed(feed.get());
        again.setItems(list);
        again.setFeedActive(true);
        again.appear();
        QCOMPARE(again.activeId(), watched);
        QCOMPARE(again.activeIndex(), 5);
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.constFirst().constFirst().toInt(), 5);
        QVERIFY(again.wasPaused(watched));
        QVERIFY(!again.wasPaused(idAt(4)));
        // The view has landed there: the page in the middle stays the active one.
        again.setScroll(5 * pageHeight, pageHeight);
        QCOMPARE(again.activeId(), watched);

        FeedViewModel fresh;
        FeedItemListModel freshList(&fresh, FeedItemListModel::Kind::Videos);
        fresh.setItems(pagerVideos(8));
        ShortsPagerState first;
        first.setFeed(&fresh);
        first.setItems(&freshList);
        first.appear();
        QCOMPARE(first.activeIndex(), 0);
        QVERIFY(!first.wasPaused(watched));
    }

    void theActiveItemGoingMakesTheOneInTheMiddleActive()
    {
        show(4);
        scrollToRow(1);
        const QString gone = idAt(1);
        const QString next = idAt(2);
        QList<FeedItem> rest;
        for (const FeedItem &item : feed->items()) {
            if (item.id() != gone)
                rest.append(item);
        }
        feed->setItems(rest);
        QCOMPARE(pager->activeId(), next);
    }

    void aSearchResultIsJumpedToAndTheFocusCleared()
    {
        show(8);
        QSignalSpy jumps(pager.get(), &ShortsPagerState::scrollToIndexRequested);
        const QString target = idAt(6);
        feed->setSearchFocusIdText(target);
        // The jump waits for one turn of the event loop.
        QCOMPARE(jumps.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.constFirst().constFirst().toInt(), 6);
        QCOMPARE(pager->activeId(), target);
        QVERIFY(feed->searchFocusIdText().isEmpty());

        // Focusing the same id again jumps again.
        scrollToRow(0);
        feed->setSearchFocusIdText(target);
        QCoreApplication::processEvents();
        QCOMPARE(jumps.size(), 2);
        QCOMPARE(pager->activeId(), target);
    }

    void aFocusOnAnItemThePagerLacksIsDropped()
    {
        show(3);
        QSignalSpy jumps(pager.get(), &ShortsPagerState::scrollToIndexRequested);
        feed->setSearchFocusIdText(QStringLiteral("not-here"));
        QCoreApplication::processEvents();
        QCOMPARE(jumps.size(), 0);
        // Some page stays active (and so plays).
        QCOMPARE(pager->activeId(), idAt(0));
        QVERIFY(feed->searchFocusIdText().isEmpty());
    }

    void aFocusWaitingWhenThePagerAppearsIsTaken()
    {
        feed->setItems(pagerVideos(3));
        feed->setSearchFocusIdText(idAt(2));
        pager->appear();
        QCoreApplication::processEvents();
        QCOMPARE(pager->activeId(), idAt(2));
    }

    void everyVideoPausesWhenThePagerStopsBeingSeen()
    {
        show(2);
        QCOMPARE(pauses->size(), 0);
        pager->setFeedActive(false);
        QCOMPARE(pauses->size(), 1);
        // Nothing is posted when the host returns.
        pager->setFeedActive(true);
        QCOMPARE(pauses->size(), 1);
        pager->setSceneActive(false);
        QCOMPARE(pauses->size(), 2);
        pager->setSceneActive(true);
        QCOMPARE(pauses->size(), 2);
        pager->disappear();
        QCOMPARE(pauses->size(), 3);
    }

    // The pages' players follow the active page's row, also when rows before it come or go.
    void theActiveRowFollowsTheActivePage()
    {
        QCOMPARE(pager->activeIndex(), -1);
        show(8);
        QCOMPARE(pager->activeIndex(), 0);
        scrollToRow(3);
        QCOMPARE(pager->activeIndex(), 3);
        QCOMPARE(pager->activeId(), idAt(3));
        // The first row goes (its author was blocked, say): the active page is one row higher.
        const QString first = idAt(0);
        QList<FeedItem> rest = pagerVideos(8);
        rest.removeIf([&first](const FeedItem &item) { return item.id() == first; });
        feed->setItems(rest);
        QVERIFY(pager->activeIndex() >= 0);
        QCOMPARE(pager->activeIndex(), list->indexOfId(pager->activeId()));
    }

    // A reload ranks the shorts anew and their rows move: the short being watched stays the active
    // page wherever its row went. The view is asked to bring it back to the middle once every row
    // has moved; until then only the active page holds a player, and what the view reports from
    // the rows' old places does not choose another page.
    void theActiveShortStaysWhenItsRowMoves_data()
    {
        QTest::addColumn<QStringList>("after");
        const auto ids = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("it moves to the front") << ids("d a b c e");
        QTest::newRow("it moves to the back") << ids("a b c e d");
        QTest::newRow("rows before it go and new ones come") << ids("f d g e");
    }

    void theActiveShortStaysWhenItsRowMoves()
    {
        QFETCH(QStringList, after);
        screenfixtures::registerFunctions(p);
        User rider;
        rider.uid = screenfixtures::signInRider(p);
        const QStringList before{"a", "b", "c", "d", "e"};
        screenfixtures::storeRankedShorts(p, rider.uid, before);
        awaitTask(feed->load(rider));
        pager->appear();
        scrollToRow(3);
        QCOMPARE(pager->activeId(), QStringLiteral("d"));

        QSignalSpy jumps(pager.get(), &ShortsPagerState::scrollToIndexRequested);
        QStringList activeMeanwhile;
        bool onlyTheActiveHeldAPlayer = true;
        const auto viewReportsOldPlace = [&] {
            pager->setScroll(3 * pageHeight, pageHeight);
            activeMeanwhile.append(pager->activeId());
            onlyTheActiveHeldAPlayer = onlyTheActiveHeldAPlayer && pager->lastPlayerRow() < pager->firstPlayerRow();
        };
        connect(list, &QAbstractItemModel::rowsMoved, this, viewReportsOldPlace);
        connect(list, &QAbstractItemModel::rowsRemoved, this, viewReportsOldPlace);
        screenfixtures::storeRankedShorts(p, rider.uid, after, before);
        awaitTask(feed->load(rider));
        QCoreApplication::processEvents();

        QVERIFY(!activeMeanwhile.isEmpty());
        QCOMPARE(activeMeanwhile, QStringList(activeMeanwhile.size(), QStringLiteral("d")));
        QVERIFY(onlyTheActiveHeldAPlayer);
        const int row = int(after.indexOf(QStringLiteral("d")));
        QCOMPARE(pager->activeId(), QStringLiteral("d"));
        QCOMPARE(pager->activeIndex(), row);
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.constFirst().constFirst().toInt(), row);
        QCOMPARE(pager->firstPlayerRow(), row);
        QCOMPARE(pager->lastPlayerRow(), row);
        // The view has landed there: the next swipe reaches its neighbour.
        scrollToRow(row);
        QCOMPARE(pager->activeId(), QStringLiteral("d"));
        if (row + 1 < after.size()) {
            scrollToRow(row + 1);
            QCOMPARE(pager->activeId(), after.at(row + 1));
        }
    }

    // A reload that ranks the short being watched last leaves the rider on one of the last rows
    // without a swipe: once the feed has loaded (it drops a request while it loads), it is asked
    // for more, so that a swipe on reaches shorts the rider has not seen.
    void aReloadThatMovesTheActiveShortToTheEndAsksForMore()
    {
        const QStringList before{"a", "b", "c", "d", "e", "f"};
        const User rider = showRankedShorts(before);
        scrollToRow(0);
        QCOMPARE(loadMore->size(), 0);
        QList<bool> feedLoadingAtRequest;
        connect(pager.get(), &ShortsPagerState::loadMoreRequested, this,
                [&] { feedLoadingAtRequest.append(feed->isLoading()); });

        screenfixtures::storeRankedShorts(p, rider.uid, {"b", "c", "d", "e", "f", "a"}, before);
        awaitTask(feed->load(rider));
        QCoreApplication::processEvents();

        QCOMPARE(pager->activeId(), QStringLiteral("a"));
        QCOMPARE(pager->activeIndex(), 5);
        QVERIFY2(feedLoadingAtRequest.contains(false), "the feed is asked once it can serve the request");
    }

    // A reload that no longer holds the active short (deleted meanwhile) starts the rider on the
    // first short of its new order, shown by the view; no page on the way becomes active.
    void aReloadWithoutTheActiveShortStartsAtTheTop()
    {
        const QStringList before{"a", "b", "c", "d", "e", "f"};
        const User rider = showRankedShorts(before);
        scrollToRow(3);
        QCOMPARE(pager->activeId(), QStringLiteral("d"));
        feed->onVideoViewed("d");
        QStringList activeOnTheWay;
        connect(pager.get(), &ShortsPagerState::activeIdChanged, this,
                [&] { activeOnTheWay.append(pager->activeId()); });
        QSignalSpy jumps(pager.get(), &ShortsPagerState::scrollToIndexRequested);

        screenfixtures::storeRankedShorts(p, rider.uid, {"f", "a", "b", "c", "e"}, before);
        awaitTask(feed->load(rider));
        QCoreApplication::processEvents();

        QCOMPARE(pager->activeId(), QStringLiteral("f"));
        QCOMPARE(pager->activeIndex(), 0);
        QVERIFY(!jumps.isEmpty());
        QCOMPARE(jumps.constLast().constFirst().toInt(), 0);
        QCOMPARE(activeOnTheWay, (QStringList{QString(), QStringLiteral("f")}));
        // The view reports where it landed: the first short stays.
        scrollToRow(0);
        QCOMPARE(pager->activeId(), QStringLiteral("f"));
    }

    // Rows after the active page go (their authors were blocked, say): the rows ahead run short.
    void rowsAheadGoingAsksForMore()
    {
        show(8);
        scrollToRow(2);
        QCOMPARE(loadMore->size(), 0);
        QStringList kept;
        for (int row = 0; row < 5; ++row)
            kept.append(idAt(row));
        QList<FeedItem> items = pagerVideos(8);
        items.removeIf([&kept](const FeedItem &item) { return !kept.contains(item.id()); });
        feed->setItems(items);
        QCOMPARE(pager->activeIndex(), 2);
        QCOMPARE(loadMore->size(), 1);
    }

    // Another pager's notice pauses this pager's players too (a short opened over this one went
    // away, or another tab's pager was hidden as this one came up): once that has run its course,
    // this pager's pages take their flags again if it is seen and uncovered, and only then.
    void anotherPagersNoticeLetsTheSeenPagerPlayOn_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("feedActive");
        QTest::addColumn<bool>("sceneActive");
        QTest::addColumn<bool>("updated");

        QTest::newRow("seen and uncovered: the players take their flags again") << true << true << true << true;
        QTest::newRow("covered: they stay paused") << true << false << true << false;
        QTest::newRow("in the background: they stay paused") << true << true << false << false;
        QTest::newRow("off screen: they stay paused") << false << true << true << false;
    }

    void anotherPagersNoticeLetsTheSeenPagerPlayOn()
    {
        QFETCH(bool, onScreen);
        QFETCH(bool, feedActive);
        QFETCH(bool, sceneActive);
        QFETCH(bool, updated);
        show(3);
        if (!onScreen)
            pager->disappear();
        pager->setFeedActive(feedActive);
        pager->setSceneActive(sceneActive);
        QCoreApplication::processEvents();
        QSignalSpy updates(pager.get(), &ShortsPagerState::playersUpdateRequested);

        ShortsPagerState other;
        other.appear();
        other.disappear();
        // Not while the notice is still being handed round: the pager that sent it may be one of
        // several screens changing in the same turn.
        QCOMPARE(updates.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(updates.size(), updated ? 1 : 0);
    }

    // The pager's own notice is what stops its players: it does not start them again.
    void theOwnNoticeUpdatesNothing()
    {
        show(3);
        QSignalSpy updates(pager.get(), &ShortsPagerState::playersUpdateRequested);
        pager->setSceneActive(false);
        pager->setSceneActive(true);
        pager->setFeedActive(false);
        pager->setFeedActive(true);
        QCoreApplication::processEvents();
        QCOMPARE(updates.size(), 0);
        QCOMPARE(pauses->size(), 2);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ShortsPagerStateTest)
#include "ShortsPagerStateTest.moc"
