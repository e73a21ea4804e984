#include "FeedScreenState.h"
#include "PagerVideos.h"
#include "QmlMessageGuard.h"
#include "QmlScreen.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"
#include "UnhinderedWait.h"

#include "shorts/ShortPageState.h"
#include "shorts/ShortsPagerState.h"

#include "FeedItemListModel.h"
#include "Platform.h"
#include "state/FeedViewModel.h"
#include "testing/FakeVideoPlayback.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include "imagecache/QMImageCache.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace screenfixtures;

namespace {

const QUrl pagerFile(QStringLiteral("qrc:/qt/qml/Quillmere/Media/shorts/qml/ShortsPagerView.qml"));

// `count` shorts of the pager tests, each with a movie of its own.
QList<FeedItem> playableVideos(int count)
{
    QList<FeedItem> items = pagerVideos(count);
    for (FeedItem &item : items) {
        ShortVideo video = *item.asVideo();
        video.videoUrl = QStringLiteral("https://videos.example/%1.mp4").arg(video.id);
        item = FeedItem::video(video);
    }
    return items;
}

// `count` playable shorts, each with a still that the picture cache holds on disk (in the caches
// folder of the test), so that a page shows it without asking the network.
QList<FeedItem> videosWithStills(int count)
{
    QList<FeedItem> items = playableVideos(count);
    const QString folder = QMImageCache::shared().directory();
    QDir().mkpath(folder);
    for (FeedItem &item : items) {
        ShortVideo video = *item.asVideo();
        const QUrl stillUrl(QStringLiteral("https://videos.example/%1.png").arg(video.id));
        video.thumbnailUrl = stillUrl.toString();
        QImage still(9, 16, QImage::Format_RGB32);
        still.fill(Qt::darkCyan);
        still.save(folder + QLatin1Char('/') + QMImageCache::key(stillUrl), "PNG");
        item = FeedItem::video(video);
    }
    return items;
}

} // namespace

// The pager on screen: a shared short opened at a cold start is the page the rider sees, not only
// the active one.
class ShortsPagerViewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir caches;
    TestPlatform p;
    std::unique_ptr<FeedScreenState> screen;
    qmlscreen::Screen shown;

    // The page whose middle lies in the middle of the pager.
    static QString pageInTheMiddle(QQuickItem *list)
    {
        QQuickItem *page = qmlscreen::delegateInTheMiddle(list);
        return page ? page->property("itemId").toString() : QString();
    }

    // Lets queued work run and gone pages (and their players) be deleted.
    static void settleAndSweep()
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    // The built page of the short `id`; null when the list has none.
    static QQuickItem *builtPage(QQuickItem *list, const QString &id)
    {
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *page : content->childItems()) {
            if (page->property("itemId").toString() == id)
                return page;
        }
        return nullptr;
    }

    // The pages the list has built (and not let go of).
    static QStringList builtPages(QQuickItem *list)
    {
        QStringList ids;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *page : content->childItems()) {
            if (page->property("itemId").isValid())
                ids.append(page->property("itemId").toString());
        }
        return ids;
    }

    // The players alive now, and among them those playing.
    QList<FakeVideoPlayback *> livePlayers() const
    {
        QList<FakeVideoPlayback *> live;
        for (const QPointer<FakeVideoPlayback> &player : p.videoPlayers->created()) {
            if (player)
                live.append(player);
        }
        return live;
    }

    QList<FakeVideoPlayback *> playingPlayers() const
    {
        QList<FakeVideoPlayback *> playing = livePlayers();
        playing.removeIf([](FakeVideoPlayback *player) { return !player->isPlaying(); });
        return playing;
    }

    QUrl addressOf(const QString &id) const
    {
        return QUrl(QStringLiteral("https://videos.example/%1.mp4").arg(id));
    }

    QQuickItem *showPager(int height = qmlscreen::phoneHeight)
    {
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        return shown.showFile(pagerFile, {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}}, height);
    }

    QString idOfRow(int row) const
    {
        return screen->videos()->data(screen->videos()->index(row), FeedItemListModel::ItemIdRole).toString();
    }

    // The pager on screen with `count` shorts whose stills the picture cache holds, settled: its list;
    // null when it did not show.
    QQuickItem *showListWithStills(int count)
    {
        screen->feed()->setItems(videosWithStills(count));
        QQuickItem *pager = showPager();
        if (!pager || !QTest::qWaitForWindowExposed(shown.window()))
            return nullptr;
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        settleAndSweep();
        return list;
    }

    // Whether a page holds a player, and whether it shows its short's still.
    static bool holdsPlayer(QQuickItem *page)
    {
        QQuickItem *loader = qmlscreen::findItem(page, QStringLiteral("player"));
        return loader && loader->property("item").value<QQuickItem *>();
    }

    static bool showsStill(QQuickItem *page)
    {
        return !qmlscreen::visibleItems(page, QStringLiteral("still")).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The shorts' stills go to a caches folder of the test's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(caches.path()));
    }

    void init()
    {
        p = TestPlatform::install();
        screen = std::make_unique<FeedScreenState>();
        screen->setActive(true);
    }

    void cleanup()
    {
        shown.close();
        shown.incubateAtOnce();
        screen.reset();
        settle();
        Platform::uninstall();
    }

    // At a cold start the link's item and its focus are there before the pager is built.
    void aLinkedShortIsShownWhenThePagerComesUpWithIt()
    {
        screen->feed()->setItems(pagerVideos(8));
        // The pages are the ranked videos: the link names the last of them.
        const int row = screen->videos()->rowCount() - 1;
        const QString linked = screen->videos()->data(screen->videos()->index(row), FeedItemListModel::ItemIdRole).toString();
        screen->feed()->setSearchFocusIdText(linked);
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        QQuickItem *pager = shown.showFile(pagerFile, {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}});
        QVERIFY(pager);
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        QVERIFY(state);
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        QVERIFY(list);

        QVERIFY(waitFor([&] { return screen->feed()->searchFocusIdText().isEmpty(); }));
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        settle();
        QCOMPARE(state->activeId(), linked);
        QTRY_COMPARE(pageInTheMiddle(list), linked);
        QCOMPARE(list->property("contentY").toDouble() - list->property("originY").toDouble(), row * list->height());
        // Nothing moved it away afterwards.
        settle();
        QCOMPARE(state->activeId(), linked);
    }

    // A link that comes while the feed is shown jumps as well.
    void aLinkWhileThePagerIsShownJumps()
    {
        screen->feed()->setItems(pagerVideos(8));
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        QQuickItem *pager = shown.showFile(pagerFile, {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}});
        QVERIFY(pager);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        const QString first = screen->videos()->data(screen->videos()->index(0), FeedItemListModel::ItemIdRole).toString();
        QTRY_COMPARE(pageInTheMiddle(list), first);

        const QString last = screen->videos()->data(screen->videos()->index(7), FeedItemListModel::ItemIdRole).toString();
        screen->feed()->setSearchFocusIdText(last);
        QTRY_COMPARE(pageInTheMiddle(list), last);
        QCOMPARE(pager->property("pager").value<ShortsPagerState *>()->activeId(), last);
    }

    // Thirty shorts: only the page on screen and its neighbours are built, also while the list has
    // no size yet and halfway through every swipe; at rest only the page on screen holds a player
    // (a player holds a decoder and its pictures), and halfway through a swipe no more than the two
    // pages that show; only the page on screen plays.
    void onlyThePagesNearTheScreenAreBuiltAndHoldPlayers()
    {
        screen->feed()->setItems(playableVideos(30));
        QQuickItem *pager = showPager(0);
        QVERIFY(pager);
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        QVERIFY(list);
        settleAndSweep();
        QVERIFY2(builtPages(list).size() <= 2, qPrintable(builtPages(list).join(QLatin1Char(' '))));
        QVERIFY(livePlayers().size() <= 2);

        pager->setSize(QSizeF(qmlscreen::phoneWidth, qmlscreen::phoneHeight));
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        const double page = list->height();
        QVERIFY(page > 100);
        for (int row = 0; row < 30; ++row) {
            for (const double part : {0.0, 0.3, 0.7}) {
                if (row == 29 && part > 0)
                    break;
                const QString where = QStringLiteral("row %1 and %2 of a page").arg(row).arg(part);
                list->setProperty("contentY", list->property("originY").toDouble() + (row + part) * page);
                settleAndSweep();
                const QStringList pages = builtPages(list);
                // Halfway through a swipe two pages show, each with its neighbour; after a move the
                // list lets go of the page left behind a moment later.
                QVERIFY2(pages.size() <= 4, qPrintable(where + QStringLiteral(": pages ") + pages.join(QLatin1Char(' '))));
                const QList<FakeVideoPlayback *> live = livePlayers();
                QVERIFY2(live.size() <= (part == 0 ? 1 : 2), qPrintable(where + QStringLiteral(": %1 players").arg(live.size())));
                QVERIFY2(p.videoPlayers->mostAlive() <= 2,
                         qPrintable(where + QStringLiteral(": %1 players at once on the way").arg(p.videoPlayers->mostAlive())));
                // The players are those of the active page and of the page it took over from.
                const int active = state->activeIndex();
                for (FakeVideoPlayback *player : live) {
                    const int playerRow = screen->videos()->indexOfId(player->url().fileName().chopped(4));
                    QVERIFY2(std::abs(playerRow - active) <= 1, qPrintable(where + QStringLiteral(": a player of row %1").arg(playerRow)));
                }
                const QList<FakeVideoPlayback *> playing = playingPlayers();
                QCOMPARE(playing.size(), 1);
                QCOMPARE(playing.first()->url(), addressOf(state->activeId()));
            }
        }
        // Every player made on the way went with its page.
        QVERIFY(p.videoPlayers->created().size() >= 30);
    }

    // A page without a player shows its short's still where the video would be, and the page a
    // swipe makes active shows it until its video shows its first picture; the page left behind
    // lets go of its player and shows its still again.
    void aPageShowsItsStillUntilItsVideoShowsAPicture()
    {
        QQuickItem *list = showListWithStills(3);
        QVERIFY(list);
        QQuickItem *first = builtPage(list, idOfRow(0));
        QQuickItem *second = builtPage(list, idOfRow(1));
        QVERIFY(first && second);
        QVERIFY(holdsPlayer(first));
        QVERIFY(!holdsPlayer(second));
        // The stills are read and decoded on a worker: in the time the process could run.
        QUILLMERE_TRY_VERIFY_UNHINDERED(showsStill(first), 5000);
        QUILLMERE_TRY_VERIFY_UNHINDERED(showsStill(second), 5000);
        // No spinner over the still while the video loads.
        QVERIFY(qmlscreen::visibleItems(first, QStringLiteral("spinner")).isEmpty());

        p.videoPlayers->last()->emitFirstFrame();
        settleAndSweep();
        QVERIFY(!showsStill(first));
        QVERIFY(showsStill(second));

        list->setProperty("contentY", list->property("originY").toDouble() + list->height());
        settleAndSweep();
        QVERIFY(!holdsPlayer(first));
        QVERIFY(showsStill(first));
        QVERIFY(holdsPlayer(second));
        QVERIFY(showsStill(second));
        QCOMPARE(livePlayers().size(), 1);
        QCOMPARE(livePlayers().first()->url(), addressOf(idOfRow(1)));
        livePlayers().first()->emitFirstFrame();
        settleAndSweep();
        QVERIFY(!showsStill(second));
    }

    // Once the short on screen shows its video, the page after it makes its player ready, paused,
    // so that a swipe finds its movie loaded; the page left behind lets go of its own, and a swipe
    // back lets go of the prepared one before the page above takes one: never more than two.
    void thePageAfterTheShortOnScreenMakesItsPlayerReady()
    {
        QQuickItem *list = showListWithStills(5);
        QVERIFY(list);
        const auto playerRows = [&] {
            QList<int> rows;
            for (FakeVideoPlayback *player : livePlayers())
                rows.append(screen->videos()->indexOfId(player->url().fileName().chopped(4)));
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        const auto scrollTo = [&](double pages) {
            list->setProperty("contentY", list->property("originY").toDouble() + pages * list->height());
            settleAndSweep();
        };
        const auto firstPictureOfRow = [&](int row) {
            for (FakeVideoPlayback *player : livePlayers()) {
                if (player->url() == addressOf(idOfRow(row)))
                    player->emitFirstFrame();
            }
            settleAndSweep();
        };
        // Still loading: the page on screen alone.
        QCOMPARE(playerRows(), QList<int>{0});

        firstPictureOfRow(0);
        QCOMPARE(playerRows(), (QList<int>{0, 1}));
        QCOMPARE(playingPlayers().size(), 1);
        QCOMPARE(playingPlayers().first()->url(), addressOf(idOfRow(0)));
        // Its still shows until its own video does (read and decoded on a worker).
        QUILLMERE_TRY_VERIFY_UNHINDERED(showsStill(builtPage(list, idOfRow(1))), 5000);

        // The swipe lands on the prepared page, which plays the player it made ready.
        const qsizetype made = p.videoPlayers->created().size();
        scrollTo(1);
        QCOMPARE(playerRows(), QList<int>{1});
        QCOMPARE(p.videoPlayers->created().size(), made);
        QCOMPARE(playingPlayers().size(), 1);
        QCOMPARE(playingPlayers().first()->url(), addressOf(idOfRow(1)));
        firstPictureOfRow(1);
        QCOMPARE(playerRows(), (QList<int>{1, 2}));

        // A swipe back: the page above instead of the page after.
        p.videoPlayers->resetMostAlive();
        scrollTo(0.8);
        QCOMPARE(playerRows(), (QList<int>{0, 1}));
        QVERIFY2(p.videoPlayers->mostAlive() <= 2, qPrintable(QString::number(p.videoPlayers->mostAlive())));
        // It settles back: the page after prepares again.
        scrollTo(1);
        QCOMPARE(playerRows(), (QList<int>{1, 2}));
        QVERIFY(p.videoPlayers->mostAlive() <= 2);
    }

    // A short the rider paused stays paused when the rider swipes so far on that its page is let go,
    // and comes back: the page built again takes the pause back; a resumed one plays.
    void aPausedShortStaysPausedWhenItsPageIsBuiltAgain()
    {
        screen->feed()->setItems(playableVideos(6));
        QQuickItem *pager = showPager();
        QVERIFY(pager);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        const double page = list->height();
        const auto goTo = [&](int row) {
            list->setProperty("contentY", list->property("originY").toDouble() + row * page);
            settleAndSweep();
        };
        settleAndSweep();
        const QString first = state->activeId();
        QPointer<QQuickItem> paused = builtPage(list, first);
        QVERIFY(paused);
        paused->property("page").value<ShortPageState *>()->tap();

        goTo(3);
        QVERIFY2(!paused, "the page three rows back is let go");
        goTo(0);
        QQuickItem *again = builtPage(list, first);
        QVERIFY(again);
        QVERIFY(again->property("page").value<ShortPageState *>()->paused());
        QVERIFY(playingPlayers().isEmpty());

        // Resumed, it plays after the same way back.
        again->property("page").value<ShortPageState *>()->tap();
        goTo(3);
        goTo(0);
        QVERIFY(!builtPage(list, first)->property("page").value<ShortPageState *>()->paused());
        QCOMPARE(playingPlayers().size(), 1);
        QCOMPARE(playingPlayers().first()->url(), addressOf(first));
    }

    // A reload ranks the shorts anew and moves the row of the short on screen, here paused by the
    // rider: the rider still sees that short, on the same page with the same player, still paused,
    // never more than three players live on the way, and the next swipe reaches its new neighbour.
    void theShortOnScreenStaysWhenANewOrderMovesIt_data()
    {
        QTest::addColumn<QStringList>("after");
        const auto ids = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("it moves to the front") << ids("d a b c e f");
        QTest::newRow("it moves to the back") << ids("a b c e f d");
        QTest::newRow("rows before it go, new ones come") << ids("g d h e");
    }

    void theShortOnScreenStaysWhenANewOrderMovesIt()
    {
        QFETCH(QStringList, after);
        registerFunctions(p);
        User rider;
        rider.uid = signInRider(p);
        const QStringList before{"a", "b", "c", "d", "e", "f"};
        storeRankedShorts(p, rider.uid, before);
        awaitTask(screen->feed()->load(rider));
        QQuickItem *pager = showPager();
        QVERIFY(pager);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        const double page = list->height();
        list->setProperty("contentY", list->property("originY").toDouble() + 3 * page);
        settleAndSweep();
        QTRY_COMPARE(pageInTheMiddle(list), QStringLiteral("d"));
        const QPointer<QQuickItem> watched = builtPage(list, QStringLiteral("d"));
        QVERIFY(watched);
        auto *pageState = watched->property("page").value<ShortPageState *>();
        pageState->tap();
        settleAndSweep();
        const QUrl address(QStringLiteral("https://video.example/d"));
        QPointer<FakeVideoPlayback> player;
        for (FakeVideoPlayback *live : livePlayers()) {
            if (live->url() == address)
                player = live;
        }
        QVERIFY(player);
        QVERIFY(!player->isPlaying());

        p.videoPlayers->resetMostAlive();
        storeRankedShorts(p, rider.uid, after, before);
        awaitTask(screen->feed()->load(rider));
        settleAndSweep();
        // The reload ranks the short on screen first, the others in their new order behind it.
        QStringList shown = after;
        shown.removeAll(QStringLiteral("d"));
        shown.prepend(QStringLiteral("d"));
        const int row = int(shown.indexOf(QStringLiteral("d")));
        QTRY_COMPARE(pageInTheMiddle(list), QStringLiteral("d"));
        QCOMPARE(list->property("contentY").toDouble() - list->property("originY").toDouble(), row * page);
        QCOMPARE(builtPage(list, QStringLiteral("d")), watched.data());
        QVERIFY(pageState->paused());
        QVERIFY(player);
        QVERIFY(!player->isPlaying());
        QVERIFY(playingPlayers().isEmpty());
        QVERIFY2(p.videoPlayers->mostAlive() <= 3, qPrintable(QString::number(p.videoPlayers->mostAlive())));
        // Its new neighbours hold the other players.
        for (FakeVideoPlayback *live : livePlayers())
            QVERIFY2(std::abs(shown.indexOf(live->url().fileName()) - row) <= 1, qPrintable(live->url().toString()));

        const int next = row + 1 < shown.size() ? row + 1 : row - 1;
        list->setProperty("contentY", list->property("originY").toDouble() + next * page);
        settleAndSweep();
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        QCOMPARE(state->activeId(), shown.at(next));
        QTRY_COMPARE(pageInTheMiddle(list), shown.at(next));
    }

    // A short opened over the feed (a profile's grid, say) sends the pause notice when it goes; the
    // feed's short plays again once nothing covers it, in whichever order the two happen, and
    // never while a profile covers it.
    void theFeedsShortPlaysAgainOnceNothingCoversIt_data()
    {
        QTest::addColumn<bool>("uncoverFirst");
        QTest::newRow("the profile closes, then the short over it goes") << true;
        QTest::newRow("the short over it goes, then the profile closes") << false;
    }

    void theFeedsShortPlaysAgainOnceNothingCoversIt()
    {
        QFETCH(bool, uncoverFirst);
        screen->feed()->setItems(playableVideos(4));
        QVERIFY(showPager());
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        settleAndSweep();
        QCOMPARE(playingPlayers().size(), 1);
        const QUrl first = playingPlayers().first()->url();

        // A profile pushed over the feed covers the pager.
        screen->setOpenUid(QStringLiteral("author1"));
        settleAndSweep();
        QCOMPARE(playingPlayers().size(), 0);
        auto overIt = std::make_unique<ShortsPagerState>();
        overIt->appear();
        if (uncoverFirst) {
            screen->setOpenUid(QString());
            overIt->disappear();
        } else {
            overIt->disappear();
            settleAndSweep();
            QCOMPARE(playingPlayers().size(), 0);
            screen->setOpenUid(QString());
        }
        settleAndSweep();
        QCOMPARE(playingPlayers().size(), 1);
        QCOMPARE(playingPlayers().first()->url(), first);
    }

    // Whatever stops the short on screen for a while (a profile or the composer over the feed,
    // another tab, another pager's pause notice, the pager hidden), the page's wish to play wins
    // once nothing stops it any more, in whichever order the stops come and go, within one turn of
    // the event loop or over several ("|" lets the turn end).
    void theShortOnScreenPlaysOnceNothingStopsIt_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("a profile over the feed") << "cover | uncover";
        QTest::newRow("the composer over the feed") << "composer | composerClosed";
        QTest::newRow("another tab, the tab hidden first") << "away | back";
        QTest::newRow("another tab, shown before it is active") << "hide inactive | show active";
        QTest::newRow("another tab, active before it is shown") << "hide inactive | active show";
        QTest::newRow("another pager's notice") << "elsewhere";
        QTest::newRow("another pager's notice in the same turn as the return") << "cover | uncover elsewhere";
        QTest::newRow("another pager's notice just before the return") << "cover | elsewhere uncover";
        QTest::newRow("another pager's notice while covered") << "cover | elsewhere | uncover";
        QTest::newRow("another pager's notice while hidden") << "away | elsewhere | back";
        QTest::newRow("another pager's notice as the tab comes back") << "away | back elsewhere";
        QTest::newRow("the pager hidden and shown in one turn") << "hide show";
        QTest::newRow("the pager hidden and shown over two turns") << "hide | show";
        QTest::newRow("the composer closed as another pager goes") << "composer | elsewhere composerClosed";
        QTest::newRow("a swipe on, then another pager's notice") << "swipe | elsewhere";
        QTest::newRow("a swipe on during another pager's notice") << "elsewhere swipe";
        QTest::newRow("covered while swiping on") << "swipe cover | uncover";
        QTest::newRow("the end of the video during the notice") << "elsewhere end";
        QTest::newRow("the end of the video while covered") << "cover | end | uncover";
        QTest::newRow("the end of the video while hidden") << "away | end | back";
    }

    void theShortOnScreenPlaysOnceNothingStopsIt()
    {
        QFETCH(QString, steps);
        screen->feed()->setItems(playableVideos(4));
        QQuickItem *pager = showPager();
        QVERIFY(pager);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        settleAndSweep();
        QCOMPARE(playingPlayers().size(), 1);

        std::unique_ptr<ShortsPagerState> other;
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("|"))
                settleAndSweep();
            else if (step == QLatin1String("cover"))
                screen->setOpenUid(QStringLiteral("author1"));
            else if (step == QLatin1String("uncover"))
                screen->setOpenUid(QString());
            else if (step == QLatin1String("composer"))
                screen->setShowCreate(true);
            else if (step == QLatin1String("composerClosed"))
                screen->setShowCreate(false);
            else if (step == QLatin1String("away") || step == QLatin1String("back")) {
                pager->setVisible(step == QLatin1String("back"));
                screen->setActive(step == QLatin1String("back"));
            } else if (step == QLatin1String("hide") || step == QLatin1String("show"))
                pager->setVisible(step == QLatin1String("show"));
            else if (step == QLatin1String("inactive") || step == QLatin1String("active"))
                screen->setActive(step == QLatin1String("active"));
            else if (step == QLatin1String("elsewhere")) {
                // A short opened over the feed (a profile's grid) came and goes.
                other = std::make_unique<ShortsPagerState>();
                other->appear();
                other->disappear();
            } else if (step == QLatin1String("swipe"))
                list->setProperty("contentY", list->property("originY").toDouble() + (state->activeIndex() + 1) * list->height());
            else if (step == QLatin1String("end")) {
                // The video on screen reaches its end.
                for (FakeVideoPlayback *player : livePlayers()) {
                    if (player->url() == addressOf(state->activeId()))
                        player->emitEnd();
                }
            } else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        settleAndSweep();
        QVERIFY(state->isFeedActive() && state->onScreen());
        const QList<FakeVideoPlayback *> playing = playingPlayers();
        QCOMPARE(playing.size(), 1);
        QCOMPARE(playing.first()->url(), addressOf(state->activeId()));
    }

    // A page the list lets go of while it is still being built in the background ends its build
    // without a word: whatever let it go (a swipe past it, a swipe back, a reload that replaces the
    // shorts, a moderator's hide that takes the short on screen away), at points all through the build.
    // A build left running over a page that went had the engine warn that its objects or context
    // were destroyed, the rail's menu that it could not create its entries, and then crashed.
    void aPageLetGoWhileItIsBuiltEndsItsBuildQuietly_data()
    {
        QTest::addColumn<QString>("letGo");
        QTest::newRow("a swipe on past the pages being built") << "swipeOn";
        QTest::newRow("a swipe back from pages being built") << "swipeBack";
        QTest::newRow("a reload that replaces the shorts") << "reload";
        QTest::newRow("a moderator's hide of the short on screen and the next") << "hide";
    }

    void aPageLetGoWhileItIsBuiltEndsItsBuildQuietly()
    {
        QFETCH(QString, letGo);
        const QList<FeedItem> shorts = playableVideos(8);
        const QList<FeedItem> others = playableVideos(16).mid(8);
        const auto toRow = [&](QQuickItem *list, int row) {
            list->setProperty("contentY", list->property("originY").toDouble() + row * list->height());
        };
        shown.incubateInSteps();
        QmlMessageGuard guard;
        // Each round lets the pages go further into their build (every step at first, then ever
        // larger strides), until they were built.
        for (int steps = 0;; steps += 1 + steps / 3) {
            const QString where = QStringLiteral("after %1 steps of the build").arg(steps);
            screen->feed()->setItems(shorts);
            QQuickItem *pager = showPager();
            QVERIFY(pager);
            QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
            QVERIFY(list);
            QVERIFY2(waitFor([&] { return qmlscreen::delegateInTheMiddle(list) != nullptr; }), qPrintable(where));
            if (letGo == QLatin1String("swipeBack"))
                toRow(list, 4);
            bool building = true;
            for (int step = 0; step < steps && building; ++step)
                building = shown.incubateStep();

            if (letGo == QLatin1String("swipeOn"))
                toRow(list, 4);
            else if (letGo == QLatin1String("swipeBack"))
                toRow(list, 0);
            else if (letGo == QLatin1String("reload"))
                screen->feed()->setItems(others);
            else
                screen->feed()->setItems(shorts.mid(2));
            // The page now on screen is built whole, and the pages let go are gone.
            QVERIFY2(waitFor([&] {
                         for (int step = 0; step < 100 && shown.incubateStep(); ++step) {
                         }
                         QQuickItem *page = qmlscreen::delegateInTheMiddle(list);
                         return page && qmlscreen::findItem(page, QStringLiteral("infoColumn"));
                     }),
                     qPrintable(where));
            // What the list still builds ahead ends before the engine does.
            for (int step = 0; step < 1000 && shown.incubateStep(); ++step) {
            }
            settleAndSweep();
            const QStringList said = guard.take();
            QVERIFY2(said.isEmpty(), qPrintable(where + QStringLiteral(": ") + said.join(QStringLiteral(" | "))));
            shown.close();
            if (!building)
                break;
        }
    }

    // The feed's header lies over the short: a tap on one of its tabs is the header's alone. The
    // short does not take it as its own tap as well and pause once the wait for a second tap has
    // passed (by then the tap may have taken the rider to another screen, and the short would stand
    // still on the way back).
    void aTapOnTheHeaderOverTheShortLeavesItPlaying()
    {
        screen->feed()->setItems(playableVideos(3));
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        QQuickItem *shownRoot = shown.showSource(R"(
            import QtQuick
            import Quillmere.FeedScreens
            import Quillmere.Media

            Item {
                id: root

                required property FeedScreenState screen

                ShortsPagerView {
                    anchors.fill: parent
                    screen: root.screen
                }

                FeedHeader {
                    width: parent.width
                    screen: root.screen
                }
            }
        )", {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}});
        QVERIFY(shownRoot);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        settleAndSweep();
        QCOMPARE(playingPlayers().size(), 1);
        const QUrl playing = playingPlayers().first()->url();

        qmlscreen::click(qmlscreen::theVisible(shownRoot, QStringLiteral("forYouTab")));
        p.clock->advance(1'000);
        settleAndSweep();
        QVERIFY(!qmlscreen::theVisible(shownRoot, QStringLiteral("pausedIndicator")));
        QCOMPARE(playingPlayers().size(), 1);
        QCOMPARE(playingPlayers().first()->url(), playing);
    }
};

QUILLMERE_TEST_MAIN(ShortsPagerViewTest)
#include "ShortsPagerViewTest.moc"
