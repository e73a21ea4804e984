/*
 * Checks which feed items a viewer sees and in what order. FeedRanking filters the items with a
 * FeedAudience, scores those that have no place yet and appends them; placed ids keep their order
 * until reset. Scores depend on stored interests, the clock and random jitter, so the tests use a
 * test clock and seeded draws, and either keep score gaps wider than the jitter or assert only
 * what it cannot change. Posts are also tested for a penalty on following another post of the same
 * author and for a lift of the rider's own fresh posts.
 */
#include "FeedItemMaker.h"
#include "FeedRanking.h"
#include "InterestStore.h"
#include "TestRunner.h"

#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <random>

using namespace FeedItemMaker;

namespace {

constexpr qint64 minuteMs = 60'000;
constexpr qint64 rankingHourMs = 60 * minuteMs;

// A jitter source that counts its draws and always gives the same number.
struct CountingJitter
{
    // Shared, because the function object may be copied: the lambda and its copies count into the
    // same int that the test reads.
    std::shared_ptr<int> draws = std::make_shared<int>(0);
    UniformSource source()
    {
        return [draws = draws] {
            ++*draws;
            return 0.5;
        };
    }
};

} // namespace

class FeedRankingTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qint64 now() const { return p.clock->nowMs(); }
    // Takes a fixed seed so that a run can be repeated with the same draws. Each ranker starts
    // with nothing placed, while the stored interests come from the shared settings.
    FeedRanking ranking(UniformSource jitter = seededUniformSource(7))
    {
        return FeedRanking(*p.settings, *p.clock, std::move(jitter));
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    // A blocked author is hidden even from an admin, so blocking outweighs the role. A post hidden
    // by a moderator still shows to its author, to moderators and to admins. A selected category
    // has to match, and -1 means that none is selected.
    void visibility_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("authorBlocked");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("visible");
        const int none = -1;
        const int member = int(UserRole::member);
        const int moderator = int(UserRole::moderator);
        const int admin = int(UserRole::admin);
        QTest::newRow("plain") << false << "a" << "me" << member << false << none << true;
        QTest::newRow("hidden, member") << true << "a" << "me" << member << false << none << false;
        QTest::newRow("hidden, own") << true << "me" << "me" << member << false << none << true;
        QTest::newRow("hidden, no rider") << true << "a" << "" << member << false << none << false;
        QTest::newRow("hidden, moderator") << true << "a" << "me" << moderator << false << none << true;
        QTest::newRow("hidden, admin") << true << "a" << "me" << admin << false << none << true;
        QTest::newRow("blocked, even for admin") << false << "a" << "me" << admin << true << none << false;
        // The test sets no category on the post, so these two rows rest on the default of Post
        // being the e-scooter.
        QTest::newRow("category matches") << false << "a" << "me" << member << false << int(VehicleCategory::eScooter) << true;
        QTest::newRow("category differs") << false << "a" << "me" << member << false << int(VehicleCategory::moped) << false;
    }
    void visibility()
    {
        QFETCH(bool, hidden);
        QFETCH(QString, author);
        QFETCH(QString, viewer);
        QFETCH(int, role);
        QFETCH(bool, authorBlocked);
        QFETCH(int, category);
        QFETCH(bool, visible);
        Post record;
        record.id = QStringLiteral("p");
        record.authorUid = author;
        record.isHiddenByModerator = hidden;
        FeedAudience audience;
        // An empty viewer leaves the uid unset, which is a viewer without an account and not a
        // rider with an empty uid.
        if (!viewer.isEmpty())
            audience.currentUserUid = viewer;
        audience.currentUserRole = UserRole(role);
        if (authorBlocked)
            audience.blockedUids.insert(author);
        if (category >= 0)
            audience.selectedCategory = VehicleCategory(VehicleCategory::Value(category));
        QCOMPARE(FeedRanking::isVisible(FeedItem::post(record), audience), visible);
    }

    // One video and one post form two batches of one, since both kinds are ranked apart. A lone
    // item has nothing to be compared with, so drawing jitter for it would only shift the later
    // draws.
    void batchOfOneIsPlacedWithoutScoring()
    {
        CountingJitter jitter;
        FeedRanking ranker = ranking(jitter.source());
        const QList<FeedItem> items{video(QStringLiteral("v1"), QStringLiteral("a"), now()),
                                    post(QStringLiteral("p1"), QStringLiteral("a"), now())};
        QCOMPARE(ids(ranker.videos(items, {})), QStringList{QStringLiteral("v1")});
        QCOMPARE(ids(ranker.posts(items, {})), QStringList{QStringLiteral("p1")});
        QCOMPARE(*jitter.draws, 0);
    }

    // A second source with the same seed foretells the two draws. Since the videos otherwise score
    // alike, the larger draw comes first; an extra draw or another order of drawing could upset
    // the match.
    void jitterIsDrawnOncePerItemInListOrder()
    {
        // Two videos alike in everything: the seeded draws alone decide, the first for the first.
        const UniformSource expected = seededUniformSource(42);
        const double first = expected();
        const double second = expected();
        QVERIFY(first != second);
        FeedRanking ranker = ranking(seededUniformSource(42));
        const QList<FeedItem> items{video(QStringLiteral("v1"), QStringLiteral("a"), now()),
                                    video(QStringLiteral("v2"), QStringLiteral("b"), now())};
        const QStringList order = ids(ranker.videos(items, {}));
        QCOMPARE(order, first >= second ? QStringList({"v1", "v2"}) : QStringList({"v2", "v1"}));
    }

    void videoScoreTermsDecideTheOrder()
    {
        // Each video is ahead of the next by more than the jitter can make up.
        const QString rider = QStringLiteral("me");
        // The stored 40 and -40 give the +0.12 and -0.12 noted below, one by category and one by
        // author.
        p.settings->setValue(InterestStore::categoryKey(rider, VehicleCategory::moped), 40.0);
        p.settings->setValue(InterestStore::authorKey(rider, QStringLiteral("fan")), -40.0);
        // Seen ids are kept in one text separated by commas; the surplus commas check that empty
        // entries do no harm.
        p.settings->setValue(InterestStore::seenKey(rider), QStringLiteral(",seen,,"));
        ShortVideo liked;
        liked.id = QStringLiteral("liked");
        liked.authorUid = QStringLiteral("loved");
        liked.likedUids = {rider};
        liked.createdAtEpochMillis = now() - 36 * rankingHourMs;
        liked.viewCount = 1000;
        // Freshness is worth 0.32 for a new video and fits a halving every 72 hours: 0.254 after
        // 24 hours, 0.226 after 36. The totals are about 0.441 for moped, 0.375 for followed,
        // 0.321 for plain, 0.267 for liked, 0.201 for disliked and 0.021 for seen, so the closest
        // neighbours are 0.054 apart.
        const QList<FeedItem> items{
            video(QStringLiteral("seen"), QStringLiteral("s"), now(), 1000),         // 0.32+0.001−0.3
            video(QStringLiteral("plain"), QStringLiteral("p"), now(), 1000),        // 0.32+0.001
            video(QStringLiteral("moped"), QStringLiteral("m"), now(), 1000, VehicleCategory::moped), // +0.12
            video(QStringLiteral("followed"), QStringLiteral("f"), now() - 24 * rankingHourMs, 1000), // 0.254+0.12
            FeedItem::video(liked),                                                   // 0.226+0.001+0.04
            video(QStringLiteral("disliked"), QStringLiteral("fan"), now(), 1000),   // −0.12
        };
        FeedAudience audience;
        audience.currentUserUid = rider;
        audience.followingUids = {QStringLiteral("f")};
        FeedRanking ranker = ranking();
        // No discovery places come into play: every video has 1,000 views.
        QCOMPARE(ids(ranker.videos(items, audience)),
                 QStringList({"moped", "followed", "plain", "liked", "disliked", "seen"}));
    }

    // By age alone old-fresh, 400 hours old, would come last. With 99 views it is below the limit
    // and takes the fifth place, index 4; old-100 is 100 hours younger but has 100 views, just too
    // many, and stays at the end.
    void discoveryPlaceGoesToAnUnseenLittleWatchedVideo()
    {
        QList<FeedItem> items;
        for (int i = 0; i < 5; ++i)
            items.append(video(QStringLiteral("v%1").arg(i), QStringLiteral("a%1").arg(i), now() - i * 10 * rankingHourMs, 1000));
        items.append(video(QStringLiteral("old-fresh"), QStringLiteral("z"), now() - 400 * rankingHourMs, 99));
        items.append(video(QStringLiteral("old-100"), QStringLiteral("y"), now() - 300 * rankingHourMs, 100));
        FeedRanking ranker = ranking();
        const QStringList order = ids(ranker.videos(items, {}));
        QCOMPARE(order.at(4), QStringLiteral("old-fresh"));
        QCOMPARE(order.last(), QStringLiteral("old-100"));
    }

    // The audience has no uid, so the seen list is read under "guest". Ten views would qualify the
    // video for the discovery place; having been seen rules it out.
    void seenVideoIsNoDiscovery()
    {
        p.settings->setValue(InterestStore::seenKey(QStringLiteral("guest")), QStringLiteral("old-fresh"));
        QList<FeedItem> items;
        for (int i = 0; i < 5; ++i)
            items.append(video(QStringLiteral("v%1").arg(i), QStringLiteral("a%1").arg(i), now() - i * 10 * rankingHourMs, 1000));
        items.append(video(QStringLiteral("old-fresh"), QStringLiteral("z"), now() - 400 * rankingHourMs, 10));
        FeedRanking ranker = ranking();
        QCOMPARE(ids(ranker.videos(items, {})).last(), QStringLiteral("old-fresh"));
    }

    void placedItemsKeepTheirPlaceAcrossFilters()
    {
        FeedRanking ranker = ranking();
        const QList<FeedItem> items{
            video(QStringLiteral("old"), QStringLiteral("a"), now() - 200 * rankingHourMs, 1000),
            video(QStringLiteral("moped"), QStringLiteral("b"), now(), 1000, VehicleCategory::moped),
            video(QStringLiteral("new"), QStringLiteral("c"), now(), 1000),
        };
        FeedAudience scooters;
        scooters.selectedCategory = VehicleCategory::eScooter;
        // The moped video is filtered out before placing, so it gets no place in this first batch.
        QCOMPARE(ids(ranker.videos(items, scooters)), QStringList({"new", "old"}));
        // The moped video first shows now: it is appended after everything placed, whatever its score.
        QCOMPARE(ids(ranker.videos(items, {})), QStringList({"new", "old", "moped"}));
        QCOMPARE(ids(ranker.videos(items, scooters)), QStringList({"new", "old"}));
        // The list of placed ids is independent of the filter: moped is in it although the last
        // read left it out.
        QCOMPARE(ranker.rankedVideoIds(), QStringList({"new", "old", "moped"}));
        // A new load ranks everything as one batch: the old video falls behind both new ones.
        ranker.reset();
        const QStringList reranked = ids(ranker.videos(items, {}));
        QCOMPARE(reranked.size(), 3);
        QCOMPARE(reranked.last(), QStringLiteral("old"));
    }

    // Nobody is followed, so followingOnly leaves no video; the same audience still gets the post.
    void followingOnlyAppliesToVideosAlone()
    {
        FeedRanking ranker = ranking();
        const QList<FeedItem> items{video(QStringLiteral("v"), QStringLiteral("a"), now()),
                                    post(QStringLiteral("p"), QStringLiteral("a"), now())};
        FeedAudience audience;
        audience.followingOnly = true;
        QVERIFY(ranker.videos(items, audience).isEmpty());
        QCOMPARE(ids(ranker.posts(items, audience)), QStringList{QStringLiteral("p")});
    }

    // Two items share the id v. One place is given for it and the first item fills it, so author a
    // shows and b does not.
    void duplicateIdsDoNotBreakTheIndex()
    {
        FeedRanking ranker = ranking();
        const QList<FeedItem> items{video(QStringLiteral("v"), QStringLiteral("a"), now()),
                                    video(QStringLiteral("v"), QStringLiteral("b"), now()),
                                    video(QStringLiteral("w"), QStringLiteral("c"), now() - 200 * rankingHourMs)};
        const QList<FeedItem> shown = ranker.videos(items, {});
        QCOMPARE(ids(shown), QStringList({"v", "w"}));
        QCOMPARE(shown.first().authorUid(), QStringLiteral("a"));
    }

    // Subtracting the smallest qint64 from the current time overflows, which is undefined for
    // signed integers, so an age cannot be a plain difference here.
    void extremeTimesRankWithoutFailing()
    {
        FeedRanking ranker = ranking();
        const QList<FeedItem> items{
            video(QStringLiteral("past"), QStringLiteral("a"), std::numeric_limits<qint64>::min(), 1000),
            video(QStringLiteral("future"), QStringLiteral("b"), std::numeric_limits<qint64>::max(), 1000),
            post(QStringLiteral("p-past"), QStringLiteral("me"), std::numeric_limits<qint64>::min()),
            post(QStringLiteral("p-future"), QStringLiteral("me"), std::numeric_limits<qint64>::max()),
        };
        FeedAudience audience;
        audience.currentUserUid = QStringLiteral("me");
        QCOMPARE(ids(ranker.videos(items, audience)), QStringList({"future", "past"}));
        // A post dated in the future counts as fresh and stands first.
        QCOMPARE(ids(ranker.posts(items, audience)), QStringList({"p-future", "p-past"}));
    }

    // After a post of "a" is placed, the other one competes with 0.18 less. At 144 hours without a
    // follow "b" is still behind it and comes third; at 72 hours with the follow it falls between
    // the plain and the lowered score and comes second.
    void postsOfOneAuthorFollowOnlyWhenFarAhead_data()
    {
        QTest::addColumn<bool>("followSecondAuthor");
        QTest::addColumn<int>("secondAuthorAgeHours");
        QTest::addColumn<QStringList>("authors");
        // The other author's post is far behind: even after losing 0.18 the second post of "a" wins.
        QTest::newRow("far ahead") << false << 144 << QStringList({"a", "a", "b"});
        // With the follow it beats the second post of "a" once that has lost 0.18.
        QTest::newRow("penalty decides") << true << 72 << QStringList({"a", "b", "a"});
    }
    void postsOfOneAuthorFollowOnlyWhenFarAhead()
    {
        QFETCH(bool, followSecondAuthor);
        QFETCH(int, secondAuthorAgeHours);
        QFETCH(QStringList, authors);
        const QList<FeedItem> items{post(QStringLiteral("a1"), QStringLiteral("a"), now()),
                                    post(QStringLiteral("a2"), QStringLiteral("a"), now()),
                                    post(QStringLiteral("b1"), QStringLiteral("b"), now() - secondAuthorAgeHours * rankingHourMs)};
        FeedAudience audience;
        if (followSecondAuthor)
            audience.followingUids.insert(QStringLiteral("b"));
        FeedRanking ranker = ranking();
        // Authors are compared and not ids, because a1 and a2 differ only in their jitter and may
        // swap.
        QCOMPARE(FeedItemMaker::authors(ranker.posts(items, audience)), authors);
    }

    void ownFreshPostsStandFirstForTenMinutes()
    {
        const QString rider = QStringLiteral("me");
        FeedAudience audience;
        audience.currentUserUid = rider;
        // Own posts of 5 and 1 minutes are inside the ten-minute window and stand first, newest
        // first; at 11 minutes the lift is over and mine-old is placed by score.
        const QList<FeedItem> items{post(QStringLiteral("other"), QStringLiteral("x"), now()),
                                    post(QStringLiteral("mine-old"), rider, now() - 11 * minuteMs),
                                    post(QStringLiteral("mine"), rider, now() - 5 * minuteMs),
                                    post(QStringLiteral("mine-newer"), rider, now() - 1 * minuteMs)};
        audience.followingUids.insert(QStringLiteral("x")); // "other" ranks first on its own
        FeedRanking ranker = ranking();
        const QStringList first = ids(ranker.posts(items, audience));
        QCOMPARE(first, QStringList({"mine-newer", "mine", "other", "mine-old"}));
        // The lift affects only what is shown. The placed order still starts with other, although
        // it is shown third.
        QCOMPARE(ranker.rankedPostIds().first(), QStringLiteral("other"));
        // Eleven minutes after its creation a post is back at its ranked place.
        p.clock->advance(6 * minuteMs);
        QStringList rankedWithoutFresh = ranker.rankedPostIds();
        rankedWithoutFresh.removeAll(QStringLiteral("mine-newer"));
        QCOMPARE(ids(ranker.posts(items, audience)), QStringList{QStringLiteral("mine-newer")} + rankedWithoutFresh);

        FeedAudience guest;
        QCOMPARE(ids(ranker.posts(items, guest)), ranker.rankedPostIds());
    }

    void laterReadsShowPlacedItemsInPlacedOrderThenNewOnes()
    {
        FeedRanking ranker = ranking();
        const QList<FeedItem> loaded{video(QStringLiteral("old"), QStringLiteral("a"), now() - 200 * rankingHourMs, 1000),
                                     video(QStringLiteral("new"), QStringLiteral("b"), now(), 1000)};
        QCOMPARE(ids(ranker.videos(loaded, {})), QStringList({"new", "old"}));
        // Another order, ids twice (the first item of an id counts) and an id not placed yet.
        QList<FeedItem> reloaded{video(QStringLiteral("later"), QStringLiteral("c"), now(), 1000),
                                 video(QStringLiteral("old"), QStringLiteral("x"), now() - 200 * rankingHourMs, 1000),
                                 video(QStringLiteral("new"), QStringLiteral("d"), now(), 1000),
                                 video(QStringLiteral("old"), QStringLiteral("y"), now() - 200 * rankingHourMs, 1000),
                                 video(QStringLiteral("new"), QStringLiteral("e"), now(), 1000)};
        // positionAt gives the index in the list passed in: new is taken from index 2, old from
        // index 1 and later from index 0, so the duplicates at 3 and 4 are not used.
        const RankedItems shown = ranker.videos(reloaded, {});
        QCOMPARE(ids(shown), QStringList({"new", "old", "later"}));
        QCOMPARE(authors(shown), QStringList({"d", "x", "c"}));
        QCOMPARE(shown.positionAt(0), 2);
        QCOMPARE(shown.positionAt(1), 1);
        QCOMPARE(shown.positionAt(2), 0);
        // The ranked list keeps the items it names when the loaded list changes afterwards.
        reloaded.clear();
        QCOMPARE(shown.at(2).id(), QStringLiteral("later"));
        QCOMPARE(ranker.rankedVideoIds(), QStringList({"new", "old", "later"}));
    }

    void manyIdsKeepOnePlaceEachAcrossReloads()
    {
        // Thousands of ids, so that the id table grows several times; reloads shuffle the list,
        // repeat ids and bring new ones, and every id keeps the place it was given first.
        std::mt19937 random(17);
        // The fixed seed makes the data repeatable. Views below 300 mix candidates for discovery
        // places with normal videos, and ages below 500 hours spread the scores.
        QList<FeedItem> loaded;
        for (int i = 0; i < 3000; ++i)
            loaded.append(video(QStringLiteral("v%1").arg(i), QStringLiteral("a%1").arg(random() % 700),
                                now() - qint64(random() % 500) * rankingHourMs, qint64(random() % 300)));
        FeedRanking ranker = ranking();
        const QStringList first = ids(ranker.videos(loaded, {}));
        QCOMPARE(first.size(), loaded.size());
        QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), first.size());

        QList<FeedItem> reloaded = loaded;
        std::shuffle(reloaded.begin(), reloaded.end(), random);
        // The reload has 3,000 known items, 500 repeats of them and 500 new ones: 4,000 items but
        // 3,500 ids.
        for (int i = 0; i < 500; ++i) {
            reloaded.append(loaded.at(qsizetype(random() % 3000)));
            reloaded.append(video(QStringLiteral("w%1").arg(i), QStringLiteral("b%1").arg(i % 40), now(), 10));
        }
        const QStringList again = ids(ranker.videos(reloaded, {}));
        QCOMPARE(again.size(), 3500);
        // The first 3,000 must match exactly, in spite of the shuffle.
        QCOMPARE(again.mid(0, 3000), first);
        QStringList added = again.mid(3000);
        // The order within the new batch depends on the jitter, so both sides are sorted; text
        // order puts w10 before w2 on both.
        added.sort();
        QStringList expectedAdded;
        for (int i = 0; i < 500; ++i)
            expectedAdded.append(QStringLiteral("w%1").arg(i));
        expectedAdded.sort();
        QCOMPARE(added, expectedAdded);
        QCOMPARE(ranker.rankedVideoIds(), again);

        // After a reset nothing is placed: the whole list is ranked again as one batch.
        ranker.reset();
        const QStringList reranked = ids(ranker.videos(loaded, {}));
        QCOMPARE(reranked.size(), loaded.size());
        // Only the set of ids is compared, because the jitter source has moved on and the new
        // batch may be ordered differently.
        QCOMPARE(QSet<QString>(reranked.cbegin(), reranked.cend()), QSet<QString>(first.cbegin(), first.cend()));
        QCOMPARE(ranker.rankedVideoIds(), reranked);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedRankingTest)
#include "tst_feed_ranking.moc"
