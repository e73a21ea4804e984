#include "JourneyTestCase.h"
#include "PublishedShorts.h"
#include "TestRunner.h"

#include "data/records/ShortVideo.h"

#include "FeedItemListModel.h"
#include "backend/DocumentDatabase.h"
#include "testing/FakeVideoPlayback.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace {

constexpr int placeJourneyShorts = 8;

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

} // namespace

// The feed keeps the rider's place: a rider swipes to a later short, pauses it, looks at the garage
// and comes back. The feed has loaded its first page again on the way back and ranked it anew (the
// shorts just watched now stand behind the others), yet the same short shows, on the same page
// with the same player, still paused, and a swipe from there reaches its neighbour in the new order
// and one back the paused short again.
class FeedPlaceJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theFeedKeepsTheShortBeingWatched()
    {
        JourneyApp &app = this->app();
        const qint64 now = app.devices().clock->nowMs();
        for (int n = 1; n <= placeJourneyShorts; ++n) {
            const ShortVideo video = placeJourneyShort(n, now);
            awaitTask(app.backend().database->set(DocumentPath(QStringLiteral("shorts"), video.id), video.asFirestoreData()));
        }
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("lia@example.com"), QStringLiteral("Lia")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeIndex() == 0; },
                                        QStringLiteral("the first short is on screen")));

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
};

QUILLMERE_TEST_MAIN(FeedPlaceJourneyTest)
#include "FeedPlaceJourneyTest.moc"
