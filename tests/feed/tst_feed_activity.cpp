/*
 * Checks how like, comment and follower totals turn into a line about what is new. Likes and
 * comments are summed over the rider's own items, ActivityBaseline compares the totals with the
 * last seen ones kept in the settings, and ActivitySummary puts the differences into words. A
 * refresh has to come before markSeen, because markSeen stores the totals of the last refresh. The
 * tests share one test platform that init replaces, so no stored baseline reaches the next test.
 */
#include "ActivityBaseline.h"
#include "ActivitySummary.h"
#include "TestRunner.h"

#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <limits>

class FeedActivityTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    const QString uid = QStringLiteral("me");

    void storeBaseline(qint64 likes, qint64 comments, qint64 followers)
    {
        p.settings->setValue(ActivityBaseline::likesKey(uid), likes);
        p.settings->setValue(ActivityBaseline::commentsKey(uid), comments);
        p.settings->setValue(ActivityBaseline::followersKey(uid), followers);
    }
    // Reads the keys as literal text, not through the key functions, so a changed key format,
    // which would orphan stored baselines, fails here. Where integer() gives no value the field
    // reads as -1, which no expected total equals.
    ActivityTotals storedBaseline() const
    {
        return {p.settings->integer(QStringLiteral("activity_likes_me")).value_or(-1),
                p.settings->integer(QStringLiteral("activity_comments_me")).value_or(-1),
                p.settings->integer(QStringLiteral("activity_followers_me")).value_or(-1)};
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void label_data()
    {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<qint64>("comments");
        QTest::addColumn<qint64>("followers");
        QTest::addColumn<QString>("label");
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << "Keine neuen Benachrichtigungen";
        QTest::newRow("one like") << qint64(1) << qint64(0) << qint64(0) << "1 neuer Like";
        QTest::newRow("all three") << qint64(2) << qint64(1) << qint64(3)
                                   << "2 neue Likes \u00B7 1 neuer Kommentar \u00B7 3 neue Follower";
        QTest::newRow("followers only") << qint64(0) << qint64(0) << qint64(5) << "5 neue Follower";
        QTest::newRow("one each") << qint64(1) << qint64(1) << qint64(1)
                                  << "1 neuer Like \u00B7 1 neuer Kommentar \u00B7 1 neuer Follower";
        QTest::newRow("comments") << qint64(0) << qint64(12) << qint64(0) << "12 neue Kommentare";
    }
    void label()
    {
        QFETCH(qint64, likes);
        QFETCH(qint64, comments);
        QFETCH(qint64, followers);
        QFETCH(QString, label);
        // German on every device.
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE((ActivitySummary{likes, comments, followers}.label()), label);
    }

    void totalsCountOnlyTheRidersOwnItems()
    {
        Post own;
        own.authorUid = uid;
        own.likeCount = 3;
        own.commentCount = 1;
        ShortVideo ownVideo;
        ownVideo.authorUid = uid;
        ownVideo.likeCount = 2;
        ownVideo.commentCount = 4;
        Post others;
        others.authorUid = QStringLiteral("else");
        others.likeCount = 1000;
        others.commentCount = 1000;
        const QList<FeedItem> items{FeedItem::post(own), FeedItem::post(others), FeedItem::video(ownVideo)};
        // Likes are 3 + 2 and comments 1 + 4, posts and videos together; the 1000s of the other
        // author would show at once. The follower count of 8 is passed through.
        QCOMPARE(ActivityTotals::of(items, uid, 8), (ActivityTotals{5, 5, 8}));
        QCOMPARE(ActivityTotals::of({}, uid, 0), (ActivityTotals{0, 0, 0}));
    }

    // Without a stored baseline there is nothing to compare with, so the current totals become the
    // baseline and count as seen; otherwise old likes would be announced as new.
    void firstComputationStoresTheBaseline()
    {
        ActivityBaseline baseline(*p.settings);
        QCOMPARE(baseline.refresh(uid, {4, 2, 9}), ActivitySummary{});
        QCOMPARE(storedBaseline(), (ActivityTotals{4, 2, 9}));
        QCOMPARE(baseline.lastTotals(), (ActivityTotals{4, 2, 9}));
    }

    void oneMissingOrMistypedValueRestartsTheBaseline_data()
    {
        QTest::addColumn<QVariant>("followers");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral("3"));
        QTest::newRow("double") << QVariant(3.0);
    }
    void oneMissingOrMistypedValueRestartsTheBaseline()
    {
        QFETCH(QVariant, followers);
        storeBaseline(1, 1, 1);
        if (followers.isValid())
            p.settings->setValue(ActivityBaseline::followersKey(uid), followers);
        else
            p.settings->remove(ActivityBaseline::followersKey(uid));
        ActivityBaseline baseline(*p.settings);
        // Against the stored 1s, 9 likes and 4 comments would be new. One unusable value makes the
        // whole baseline count as missing, so nothing is new and all three values are written
        // afresh.
        QCOMPARE(baseline.refresh(uid, {10, 5, 7}), ActivitySummary{});
        QCOMPARE(storedBaseline(), (ActivityTotals{10, 5, 7}));
    }

    void countsAboveTheBaselineAreNewUntilSeen()
    {
        storeBaseline(10, 2, 3);
        ActivityBaseline baseline(*p.settings);
        QCOMPARE(baseline.refresh(uid, {13, 2, 5}), (ActivitySummary{3, 0, 2}));
        // A rise is reported as 13 - 10 and 5 - 3 but leaves the stored values alone, so it stays
        // new until markSeen.
        QCOMPARE(storedBaseline(), (ActivityTotals{10, 2, 3}));
        baseline.markSeen(uid);
        QCOMPARE(storedBaseline(), (ActivityTotals{13, 2, 5}));
        QCOMPARE(baseline.refresh(uid, {13, 2, 5}), ActivitySummary{});
    }

    void aFallLowersTheBaseline()
    {
        storeBaseline(10, 4, 3);
        ActivityBaseline baseline(*p.settings);
        // The fall from 10 to 7 moves the baseline down; had it stayed at 10, the later rise to 9
        // would go unnoticed.
        QCOMPARE(baseline.refresh(uid, {7, 4, 3}), ActivitySummary{});
        QCOMPARE(storedBaseline(), (ActivityTotals{7, 4, 3}));
        QCOMPARE(baseline.refresh(uid, {9, 4, 3}), (ActivitySummary{2, 0, 0}));
    }

    void markSeenBeforeAnyRefreshStoresZeros()
    {
        storeBaseline(10, 4, 3);
        // A new object has no totals yet, so zeros replace the stored 10, 4 and 3.
        ActivityBaseline(*p.settings).markSeen(uid);
        QCOMPARE(storedBaseline(), (ActivityTotals{0, 0, 0}));
    }

    void baselinesArePerRider()
    {
        storeBaseline(10, 4, 3);
        ActivityBaseline baseline(*p.settings);
        QCOMPARE(baseline.refresh(QStringLiteral("other"), {50, 50, 50}), ActivitySummary{});
        QCOMPARE(storedBaseline(), (ActivityTotals{10, 4, 3}));
    }

    void extremeStoredValuesDoNotOverflow()
    {
        storeBaseline(std::numeric_limits<qint64>::min(), 0, 0);
        ActivityBaseline baseline(*p.settings);
        // The true difference exceeds the qint64 range, so the result has to stop at the largest
        // value and not wrap round.
        QCOMPARE(baseline.refresh(uid, {std::numeric_limits<qint64>::max(), 0, 0}).newLikes,
                 std::numeric_limits<qint64>::max());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedActivityTest)
#include "tst_feed_activity.moc"
