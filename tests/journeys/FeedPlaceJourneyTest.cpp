#include "JourneyTestCase.h"
#include "PublishedShorts.h"
#include "TestRunner.h"

#include "data/records/ShortVideo.h"
#include "session/User.h"

#include "FeedItemListModel.h"
#include "state/FeedViewModel.h"
#include "backend/DocumentDatabase.h"
#include "testing/FakeVideoPlayback.h"
#include "JourneyTask.h"
#include "testing/TestClock.h"
#include "backend/local/LocalAuth.h"
#include "QmlScreen.h"

#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

constexpr int placeJourneyShorts = 8;
// More than the feed's first page of 30.
constexpr int placeJourneyLongFeed = 35;

// The short "round-<n>" of another rider, published `minutesAgo` minutes ago.
ShortVideo placeJourneyShort(int n, qint64 now)
{
    ShortVideo video;
    video.id = QStringLiteral("round-%1").arg(n);
    video.authorUid = QStringLiteral("rider-%1").arg(n);
    video.authorUsername = QStringLiteral("Rider%1").arg(n);
    video.caption = QStringLiteral("Runde %1").arg(n);
    video.videoUrl = QStringLiteral("https://videos.example.com/round-%1.mp4").arg(n);
    video.durationSeconds = 12;
    video.createdAtEpochMillis = now - n * 60'000;
    return video;
}

// The live player of the short `id` (the fake players of the journeys); null when none is.
FakeVideoPlayback *placeJourneyPlayer(JourneyApp &app, const QString &id)
{
    const QUrl address(QStringLiteral("https://videos.example.com/%1.mp4").arg(id));
    for (const QPointer<FakeVideoPlayback> &player : app.devices().videoPlayers->created()) {
        if (player && player->url() == address)
            return player;
    }
    return nullptr;
}

// Stores `count` shorts of other riders, "round-1" the newest, and their riders' profiles.
void storePlaceJourneyShorts(JourneyApp &app, int count)
{
    const qint64 now = app.devices().clock->nowMs();
    for (int n = 1; n <= count; ++n) {
        const ShortVideo video = placeJourneyShort(n, now);
        awaitUnhindered(app.backend().database->set(DocumentPath(QStringLiteral("shorts"), video.id), video.asFirestoreData()));
        User author;
        author.uid = video.authorUid;
        author.username = video.authorUsername;
        author.usernameLower = video.authorUsername.toLower();
        author.createdAtEpochMillis = now;
        awaitUnhindered(app.backend().database->set(DocumentPath(QStringLiteral("users"), author.uid), author.asFirestoreData()));
    }
}

// What the follow capsule on the page of the short `id` reads; empty while the page shows none.
QString placeJourneyPillText(JourneyApp &app, const QString &id)
{
    QQuickItem *page = publishedshorts::Pager::of(app).page(id);
    QQuickItem *pill = page ? qmlscreen::findItem(page, QStringLiteral("followPill")) : nullptr;
    QQuickItem *label = pill && pill->isVisible() ? qmlscreen::findItem(pill, QStringLiteral("label")) : nullptr;
    return label ? label->property("text").toString() : QString();
}

// Starts the app and signs a new rider up, until the feed's first short is on screen.
bool placeJourneyStart(JourneyApp &app, const QString &email, const QString &username)
{
    return app.start() && app.signUp(email, username)
        && app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeIndex() == 0; },
                         QStringLiteral("the first short is on screen"));
}

} // namespace

// The feed keeps the rider's place: a rider swipes to a later short, pauses it, looks at the garage
// and comes back. The feed has loaded its first page again on the way back and ranked it anew (the
// shorts just watched now stand behind the others), yet the same short shows, on the same page
// with the same player, still paused, and a swipe from there reaches its neighbour in the new order
// and one back the paused short again. With more than a page of shorts, a swipe on from the short
// kept reaches shorts not yet seen, loaded on the way. The tab bar's "+" opens the composer over a
// profile open on the feed, and the feed's tab tapped again leads back to the feed.
class FeedPlaceJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theFeedKeepsTheShortBeingWatched()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, placeJourneyShorts);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("lia@example.com"), QStringLiteral("Lia")));

        // The third short, paused with a tap in its middle (the wait for a second tap passes).
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        publishedshorts::Pager pager = publishedshorts::Pager::of(app);
        const QString watched = pager.activeId();
        const QPointer<QQuickItem> page = pager.page(watched);
        QVERIFY(page);
        app.tapAt(pager.list->mapToScene(QPointF(pager.list->width() / 2, pager.list->height() / 2)).toPoint());
        app.advance(1'000);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pausedIndicator")));
        const QPointer<FakeVideoPlayback> player = placeJourneyPlayer(app, watched);
        QVERIFY(player);
        QVERIFY(!player->isPlaying());
        auto *rows = pager.list->property("model").value<FeedItemListModel *>();
        QVERIFY(rows);
        const int rowBefore = rows->indexOfId(watched);

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pagerList")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        // The reload ranks the shorts watched behind the others.
        JOURNEY_STEP(app, app.waitUntil([&] { return rows->indexOfId(watched) != rowBefore; },
                                        QStringLiteral("the feed has ranked its shorts anew")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return publishedshorts::Pager::of(app).atRest(); },
                                        QStringLiteral("the pager rests")));
        pager = publishedshorts::Pager::of(app);
        QCOMPARE(pager.shortInTheMiddle(), watched);
        QCOMPARE(pager.activeId(), watched);
        QCOMPARE(pager.page(watched), page.data());
        QVERIFY(app.find(QStringLiteral("pausedIndicator")));
        QVERIFY(player);
        QVERIFY(!player->isPlaying());

        // On from there: its neighbour in the new order, which plays.
        const int row = rows->indexOfId(watched);
        const bool last = row == rows->count() - 1;
        JOURNEY_STEP(app, last ? publishedshorts::swipeDown(app) : publishedshorts::swipeUp(app));
        const QString neighbour = rows->data(rows->index(last ? row - 1 : row + 1), FeedItemListModel::ItemIdRole).toString();
        pager = publishedshorts::Pager::of(app);
        QCOMPARE(pager.activeId(), neighbour);
        QCOMPARE(pager.shortInTheMiddle(), neighbour);
        JOURNEY_STEP(app, app.waitUntil([&] {
            FakeVideoPlayback *next = placeJourneyPlayer(app, neighbour);
            return next && next->isPlaying();
        }, QStringLiteral("the neighbour plays")));

        // And back: the paused short again, as the rider left it.
        JOURNEY_STEP(app, last ? publishedshorts::swipeUp(app) : publishedshorts::swipeDown(app));
        pager = publishedshorts::Pager::of(app);
        QCOMPARE(pager.activeId(), watched);
        QCOMPARE(pager.shortInTheMiddle(), watched);
        QCOMPARE(pager.page(watched), page.data());
        QVERIFY(app.find(QStringLiteral("pausedIndicator")));
    }

    // The rider watches the first of 35 shorts and looks at the garage. Back on the feed, the
    // reload has ranked the shorts anew with the short just watched first, where the rider still
    // sees it: every other short lies ahead, a swipe on reaches one the rider has not seen, which
    // plays, and swiping on reaches the shorts after the first page, which the feed loads on the way.
    void aSwipeOnAfterAReturnReachesShortsNotSeen()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, placeJourneyLongFeed);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("mia@example.com"), QStringLiteral("Mia")));
        publishedshorts::Pager pager = publishedshorts::Pager::of(app);
        const QString watched = pager.activeId();
        auto *rows = pager.list->property("model").value<FeedItemListModel *>();
        QVERIFY(rows);
        QCOMPARE(rows->count(), 30);
        QStringList firstPage;
        for (int row = 0; row < rows->count(); ++row)
            firstPage.append(rows->data(rows->index(row), FeedItemListModel::ItemIdRole).toString());
        app.advance(4'000);

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pagerList")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.waitUntil([&app] {
            const publishedshorts::Pager now = publishedshorts::Pager::of(app);
            auto *feed = now.state ? now.state->property("feed").value<FeedViewModel *>() : nullptr;
            return feed && !feed->isLoading() && now.atRest();
        }, QStringLiteral("the feed has loaded again and the pager rests")));
        QCOMPARE(rows->indexOfId(watched), 0);
        pager = publishedshorts::Pager::of(app);
        QCOMPARE(pager.activeId(), watched);
        QCOMPARE(pager.shortInTheMiddle(), watched);
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        const QString notSeen = publishedshorts::Pager::of(app).activeId();
        QVERIFY(notSeen != watched);
        JOURNEY_STEP(app, app.waitUntil([&] {
            FakeVideoPlayback *player = placeJourneyPlayer(app, notSeen);
            return player && player->isPlaying();
        }, QStringLiteral("the short not seen plays")));

        // Swiping on to the last of the first page, then beyond it.
        while (rows->indexOfId(publishedshorts::Pager::of(app).activeId()) < 30) {
            const int before = rows->indexOfId(publishedshorts::Pager::of(app).activeId());
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
            QCOMPARE(rows->indexOfId(publishedshorts::Pager::of(app).activeId()), before + 1);
        }
        const QString next = publishedshorts::Pager::of(app).activeId();
        QVERIFY2(!firstPage.contains(next), qPrintable(next + QStringLiteral(" was on the first page")));
        JOURNEY_STEP(app, app.waitUntil([&] {
            FakeVideoPlayback *player = placeJourneyPlayer(app, next);
            return player && player->isPlaying();
        }, QStringLiteral("the short not seen before plays")));
    }

    // A long session on a feed of 35 shorts, as a rider has it: the third short watched across
    // visits to the garage and to the own profile, then every short of the feed reached one swipe
    // at a time, each swipe moving on by exactly one page; a visit to the profile keeps the short
    // reached, a pause outlives a visit to the garage and the clock running on past the feed's
    // watches, and a tap plays it again.
    void aLongSessionReachesEveryShortAndKeepsThePlace()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, placeJourneyLongFeed);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("noa@example.com"), QStringLiteral("Noa")));
        const auto visit = [&app](const QString &tab) {
            return app.tap(tab) && app.waitGone(QStringLiteral("pagerList")) && app.tap(QStringLiteral("tabButton0"))
                && app.waitFor(QStringLiteral("pagerList"))
                && app.waitUntil([&app] {
                       const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
                       auto *feed = pager.state ? pager.state->property("feed").value<FeedViewModel *>() : nullptr;
                       return feed && !feed->isLoading();
                   }, QStringLiteral("the feed has loaded"))
                && app.waitUntil([&app] { return publishedshorts::Pager::of(app).atRest(); },
                                 QStringLiteral("the pager rests"));
        };
        const auto stays = [&app](const QString &id) {
            const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
            return pager.activeId() == id && pager.shortInTheMiddle() == id;
        };

        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        QString watched = publishedshorts::Pager::of(app).activeId();
        JOURNEY_STEP(app, visit(QStringLiteral("tabButton1")));
        QVERIFY2(stays(watched), "the garage's visit kept the short");
        JOURNEY_STEP(app, visit(QStringLiteral("tabButton5")));
        QVERIFY2(stays(watched), "the profile's visit kept the short");

        // Every short, one swipe at a time: on to the end, then back to the start.
        QSet<QString> reached{watched};
        const auto swipeToTheEnd = [&app, &reached] {
            for (int swipe = 0; swipe < 2 * placeJourneyLongFeed; ++swipe) {
                const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
                auto *rows = pager.list->property("model").value<FeedItemListModel *>();
                if (pager.activeIndex() == rows->count() - 1 && rows->count() == placeJourneyLongFeed)
                    return true;
                if (!publishedshorts::swipeUp(app))
                    return false;
                const publishedshorts::Pager now = publishedshorts::Pager::of(app);
                if (now.shortInTheMiddle() != now.activeId())
                    return false;
                reached.insert(now.activeId());
            }
            return false;
        };
        JOURNEY_STEP(app, swipeToTheEnd());
        while (publishedshorts::Pager::of(app).activeIndex() > 0) {
            JOURNEY_STEP(app, publishedshorts::swipeDown(app));
            reached.insert(publishedshorts::Pager::of(app).activeId());
        }
        QCOMPARE(reached.size(), placeJourneyLongFeed);

        // On the last short, which came with a later page than the first: the profile keeps it.
        JOURNEY_STEP(app, swipeToTheEnd());
        watched = publishedshorts::Pager::of(app).activeId();
        JOURNEY_STEP(app, visit(QStringLiteral("tabButton5")));
        QVERIFY2(stays(watched), "the visit to the profile kept the short of a later page");
        // It leads the new order: every other short lies ahead.
        QCOMPARE(publishedshorts::Pager::of(app).activeIndex(), 0);
        for (int swipe = 0; swipe < 3; ++swipe)
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        watched = publishedshorts::Pager::of(app).activeId();

        // Paused, the garage, and the feed's watches running on: still the same short, paused.
        publishedshorts::Pager pager = publishedshorts::Pager::of(app);
        app.tapAt(pager.list->mapToScene(QPointF(pager.list->width() / 2, pager.list->height() / 2)).toPoint());
        app.advance(1'000);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pausedIndicator")));
        JOURNEY_STEP(app, visit(QStringLiteral("tabButton1")));
        app.advance(16'000);
        QVERIFY2(stays(watched), "the garage's visit kept the paused short");
        QVERIFY(app.find(QStringLiteral("pausedIndicator")));
        FakeVideoPlayback *player = placeJourneyPlayer(app, watched);
        QVERIFY(player);
        QVERIFY(!player->isPlaying());

        // The posts and back: a new pager, on the same short, still paused.
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pagerList")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("forYouTab")));
        JOURNEY_STEP(app, app.waitUntil([&] { return publishedshorts::Pager::of(app).atRest() && stays(watched); },
                                        QStringLiteral("the new pager shows the short watched")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pausedIndicator")));
        player = placeJourneyPlayer(app, watched);
        QVERIFY(player);
        QVERIFY(!player->isPlaying());

        // A tap plays it again, and the swipes move on from it.
        pager = publishedshorts::Pager::of(app);
        app.tapAt(pager.list->mapToScene(QPointF(pager.list->width() / 2, pager.list->height() / 2)).toPoint());
        app.advance(1'000);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pausedIndicator")));
        JOURNEY_STEP(app, app.waitUntil([&] {
            FakeVideoPlayback *now = placeJourneyPlayer(app, watched);
            return now && now->isPlaying();
        }, QStringLiteral("the short plays again")));
        for (int swipe = 0; swipe < 4; ++swipe) {
            const int before = publishedshorts::Pager::of(app).activeIndex();
            const bool last = before == placeJourneyLongFeed - 1;
            JOURNEY_STEP(app, last ? publishedshorts::swipeDown(app) : publishedshorts::swipeUp(app));
        }
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The short on screen goes while the rider looks elsewhere: on the feed's second page, a
    // moderator hides it while the rider is in the garage; later another one is deleted by its
    // author while the rider is on the own profile. Each time the return shows the feed without it,
    // from the top, where the shorts the rider has not seen yet stand before those seen, and the
    // short there plays.
    void aShortGoneWhileAwayIsNotShownOnTheReturn()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, placeJourneyLongFeed);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("ida@example.com"), QStringLiteral("Ida")));
        QSet<QString> seen{publishedshorts::Pager::of(app).activeId()};
        const auto rowsOf = [&app] {
            const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
            return pager.list ? pager.list->property("model").value<FeedItemListModel *>() : nullptr;
        };
        const auto idsInOrder = [&rowsOf] {
            QStringList ids;
            FeedItemListModel *rows = rowsOf();
            for (int row = 0; rows && row < rows->count(); ++row)
                ids.append(rows->data(rows->index(row), FeedItemListModel::ItemIdRole).toString());
            return ids;
        };
        // Away on the tab `tab` while `meanwhile` happens, and back on the feed once it has loaded.
        const auto away = [&app](const QString &tab, const std::function<void()> &meanwhile) {
            if (!app.tap(tab) || !app.waitGone(QStringLiteral("pagerList")))
                return false;
            meanwhile();
            return app.tap(QStringLiteral("tabButton0")) && app.waitFor(QStringLiteral("pagerList"))
                && app.waitUntil([&app] {
                       const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
                       auto *feed = pager.state ? pager.state->property("feed").value<FeedViewModel *>() : nullptr;
                       return feed && !feed->isLoading() && pager.atRest() && pager.activeIndex() == 0;
                   }, QStringLiteral("the feed has loaded again and the pager rests on its first short"));
        };
        // The shorts not seen yet lead the order, the seen ones follow, and the first one plays.
        const auto unseenFirst = [&] {
            const QStringList ids = idsInOrder();
            qsizetype unseen = 0;
            while (unseen < ids.size() && !seen.contains(ids.at(unseen)))
                ++unseen;
            for (qsizetype row = unseen; row < ids.size(); ++row) {
                if (!seen.contains(ids.at(row)))
                    return false;
            }
            const QString first = publishedshorts::Pager::of(app).activeId();
            return unseen > 0 && first == ids.constFirst() && app.waitUntil([&] {
                FakeVideoPlayback *player = placeJourneyPlayer(app, first);
                return player && player->isPlaying();
            }, QStringLiteral("the first short plays"));
        };

        // Through the first page onto the first short of the second, which the feed loads on the way.
        while (publishedshorts::Pager::of(app).activeIndex() < 30) {
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
            seen.insert(publishedshorts::Pager::of(app).activeId());
        }
        const QString hidden = publishedshorts::Pager::of(app).activeId();
        JOURNEY_STEP(app, away(QStringLiteral("tabButton1"), [&app, &hidden] {
            awaitUnhindered(app.backend().database->update(DocumentPath(QStringLiteral("shorts"), hidden),
                                                           {{QStringLiteral("isHiddenByModerator"), true}}));
        }));
        QVERIFY2(!idsInOrder().contains(hidden), "the hidden short is not shown");
        QCOMPARE(idsInOrder().size(), placeJourneyLongFeed - 1);
        QVERIFY2(unseenFirst(), qPrintable(idsInOrder().join(u' ')));
        seen.insert(publishedshorts::Pager::of(app).activeId());

        // One short on, the own profile, and the short on screen deleted by its author meanwhile.
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        seen.insert(publishedshorts::Pager::of(app).activeId());
        const QString deleted = publishedshorts::Pager::of(app).activeId();
        JOURNEY_STEP(app, away(QStringLiteral("tabButton5"), [&app, &deleted] {
            awaitUnhindered(app.backend().database->deleteDocument(DocumentPath(QStringLiteral("shorts"), deleted)));
        }));
        QVERIFY2(!idsInOrder().contains(deleted), "the deleted short is not shown");
        QVERIFY(!idsInOrder().contains(hidden));
        QCOMPARE(idsInOrder().size(), placeJourneyLongFeed - 2);
        QVERIFY2(unseenFirst(), qPrintable(idsInOrder().join(u' ')));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // A profile open over the feed: "+" opens the composer over it, where the rider sees it and
    // types into it; closing the composer shows the profile again, and the feed's tab tapped again
    // leads back to the feed, whose short plays. The same over a chat opened from the profile.
    void theComposerOpensOverAProfileAndTheFeedTabLeadsBack()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, 3);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("ole@example.com"), QStringLiteral("Ole")));
        const QString onScreen = publishedshorts::Pager::of(app).activeId();

        JOURNEY_STEP(app, app.tap(QStringLiteral("authorName")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Abendrunde")));
        QCOMPARE(app.find(QStringLiteral("captionField"))->property("text").toString(), QStringLiteral("Abendrunde"));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageButton")));

        // A chat with the author, and "+" over it.
        JOURNEY_STEP(app, app.tap(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("threadEmpty")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("threadEmpty")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("profileStack")));
        JOURNEY_STEP(app, app.waitUntil([&] {
            FakeVideoPlayback *player = placeJourneyPlayer(app, onScreen);
            return publishedshorts::Pager::of(app).activeId() == onScreen && player && player->isPlaying();
        }, QStringLiteral("the feed's short plays again")));
    }

    // A follow on the author's profile, opened from the short, shows on the short's capsule once
    // the profile is left, and so does the unfollow after it, without a look at another tab.
    void aFollowOnTheAuthorsProfileShowsOnTheShort()
    {
        JourneyApp &app = this->app();
        storePlaceJourneyShorts(app, 3);
        JOURNEY_STEP(app, placeJourneyStart(app, QStringLiteral("uwe@example.com"), QStringLiteral("Uwe")));
        const QString onScreen = publishedshorts::Pager::of(app).activeId();
        QCOMPARE(placeJourneyPillText(app, onScreen), QStringLiteral("Folgen"));

        const auto followOnProfile = [&app](const QString &followers) {
            const auto counted = [&app, &followers] {
                QQuickItem *counter = app.find(QStringLiteral("followerCounter"));
                return counter && counter->property("value").toString() == followers;
            };
            return app.tap(QStringLiteral("authorName")) && app.waitFor(QStringLiteral("followButton"))
                && app.tap(QStringLiteral("followButton"))
                && app.waitUntil(counted, QStringLiteral("the author has %1 followers").arg(followers))
                && app.tap(QStringLiteral("backButton")) && app.waitGone(QStringLiteral("profileStack"));
        };
        JOURNEY_STEP(app, followOnProfile(QStringLiteral("1")));
        JOURNEY_STEP(app, app.waitUntil([&] { return placeJourneyPillText(app, onScreen) == QLatin1String("Folge ich"); },
                                        QStringLiteral("the short's capsule says the author is followed")));
        JOURNEY_STEP(app, followOnProfile(QStringLiteral("0")));
        JOURNEY_STEP(app, app.waitUntil([&] { return placeJourneyPillText(app, onScreen) == QLatin1String("Folgen"); },
                                        QStringLiteral("the short's capsule says the author is no longer followed")));
    }

    // The notice on the rider's own short that a moderator hid it lies below the feed header: the
    // category chip stays in sight.
    void theNoticeOfAHiddenOwnShortLiesBelowTheHeader()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("eva@example.com"), QStringLiteral("Eva")));
        ShortVideo own = placeJourneyShort(1, app.devices().clock->nowMs());
        own.id = QStringLiteral("own-hidden");
        own.authorUid = app.backend().auth->currentAccount()->uid;
        own.authorUsername = QStringLiteral("Eva");
        own.isHiddenByModerator = true;
        awaitUnhindered(app.backend().database->set(DocumentPath(QStringLiteral("shorts"), own.id), own.asFirestoreData()));
        // The feed reads the rider's own shorts when it is shown again.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.waitUntil([&app, &own] { return publishedshorts::Pager::of(app).activeId() == own.id; },
                                        QStringLiteral("the rider's own short is on screen")));
        QQuickItem *page = publishedshorts::Pager::of(app).page(own.id);
        QQuickItem *banner = page ? qmlscreen::findItem(page, QStringLiteral("moderationBanner")) : nullptr;
        QVERIFY2(banner && banner->isVisible(), "the own short shows the moderator's notice");
        QQuickItem *chip = app.waitFor(QStringLiteral("categoryMenuButton"));
        QVERIFY2(chip, qPrintable(app.failure()));
        const QRectF bannerArea = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        const QRectF chipArea = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
        QVERIFY2(!bannerArea.intersects(chipArea),
                 qPrintable(QStringLiteral("the notice at y %1–%2 covers the chip at y %3–%4")
                                .arg(bannerArea.top()).arg(bannerArea.bottom()).arg(chipArea.top()).arg(chipArea.bottom())));
    }
};

QUILLMERE_TEST_MAIN(FeedPlaceJourneyTest)
#include "FeedPlaceJourneyTest.moc"
