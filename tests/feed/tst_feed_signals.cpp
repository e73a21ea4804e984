/*
 * Drives InterestSignals with a rider, an id or item and the current item list, then reads the
 * outcome back from in-memory settings. Interest is kept as one number per rider and category or
 * author, and seen videos as one comma-separated text per rider. Dwell signals need two calls: a
 * report starts a stay, and the next report of another video ends it, with the test clock advanced
 * in between. The settings, clock, signals object and items are set up anew for each test, because
 * tests change them.
 */
#include "FeedItemMaker.h"
#include "InterestSignals.h"
#include "InterestStore.h"
#include "TestRunner.h"

#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <memory>

using namespace FeedItemMaker;

namespace {

// This has to stay above signedIn, which copies it during initialization in declaration order. The
// same "me" is written out in the settings keys below, so changing it means changing those too.
const QString signalsRider = QStringLiteral("me");
const std::optional<QString> signedIn = signalsRider;

} // namespace

class FeedSignalsTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::unique_ptr<InterestSignals> interest;
    QList<FeedItem> items;

    // A missing key reads as 0.0, the same as a stored zero. Tests that must prove nothing was
    // written therefore look at the list of keys instead.
    double stored(const QString &suffix) const
    {
        return p.settings->real(QStringLiteral("interest_me_") + suffix).value_or(0.0);
    }
    double moped() const { return stored(QStringLiteral("MOPED")); }
    double authorA() const { return stored(QStringLiteral("author_a")); }
    void store(const QString &suffix, double value)
    {
        p.settings->setValue(QStringLiteral("interest_me_") + suffix, value);
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        interest = std::make_unique<InterestSignals>(*p.settings, *p.clock);
        items = {video(QStringLiteral("v1"), QStringLiteral("a"), 0, 0, VehicleCategory::moped),
                 video(QStringLiteral("v2"), QStringLiteral("b"), 0, 0, VehicleCategory::eBike),
                 post(QStringLiteral("p1"), QStringLiteral("a"), 0, VehicleCategory::moped)};
    }
    // The signals object was built on the settings and clock held by p, so it goes before the next
    // init() replaces them.
    void cleanup() { interest.reset(); }

    void dwellSignalFollowsTheStay_data()
    {
        QTest::addColumn<qint64>("stayMs");
        QTest::addColumn<double>("category");
        QTest::addColumn<double>("author");
        QTest::newRow("1.9 s") << qint64(1'900) << -2.0 << -3.0;
        // Both limits belong to the longer stay: below 2 s counts against the category and author,
        // from 2 s up to just under 8 s gives nothing, and from 8 s on counts for them.
        QTest::newRow("exactly 2 s") << qint64(2'000) << 0.0 << 0.0;
        QTest::newRow("7.9 s") << qint64(7'900) << 0.0 << 0.0;
        QTest::newRow("exactly 8 s") << qint64(8'000) << 2.0 << 3.0;
        QTest::newRow("a minute") << qint64(60'000) << 2.0 << 3.0;
    }
    void dwellSignalFollowsTheStay()
    {
        QFETCH(qint64, stayMs);
        QFETCH(double, category);
        QFETCH(double, author);
        interest->recordDwell(signedIn, QStringLiteral("v1"), items);
        QVERIFY(p.settings->keys(QStringLiteral("interest_")).isEmpty()); // the first report gives none
        p.clock->advance(stayMs);
        interest->recordDwell(signedIn, QStringLiteral("v2"), items);
        QCOMPARE(moped(), category);
        QCOMPARE(authorA(), author);
        QCOMPARE(stored(QStringLiteral("E_BIKE")), 0.0);
    }

    void dwellOfTheSameVideoOrAGoneOneGivesNothing()
    {
        interest->recordDwell(signedIn, QStringLiteral("v1"), items);
        p.clock->advance(500);
        // This repeat must give no signal: a 500 ms stay would count −2, and the total after the
        // long stay would be 0 instead of 2.
        interest->recordDwell(signedIn, QStringLiteral("v1"), items); // restarts the clock
        p.clock->advance(9'000);
        interest->recordDwell(signedIn, QStringLiteral("gone"), items);
        QCOMPARE(moped(), 2.0);
        p.clock->advance(100);
        interest->recordDwell(signedIn, QStringLiteral("v2"), items); // "gone" is not among the items
        QCOMPARE(moped(), 2.0);
        QCOMPARE(interest->activeVideoId(), std::optional<QString>(QStringLiteral("v2")));
    }

    void dwellIsMeasuredOnMonotonicTime()
    {
        interest->recordDwell(signedIn, QStringLiteral("v1"), items);
        // The wall clock jumps an hour while the stay lasts 500 ms. Measured on wall time it would
        // pass the 8 s limit and give 2 instead of −2.
        p.clock->setWallTime(p.clock->nowMs() + 3'600'000);
        p.clock->advance(500);
        interest->recordDwell(signedIn, QStringLiteral("v2"), items);
        QCOMPARE(moped(), -2.0);
    }

    void watchCountsOncePerIdAndIsCappedAbove()
    {
        store(QStringLiteral("MOPED"), 99.5);
        interest->recordWatchInterest(signedIn, QStringLiteral("v1"), items);
        QCOMPARE(moped(), 100.0);
        // The second watch of v1 leaves −150 as it is. The later watch of "unknown" adds 1 and
        // gives −149, which shows that the value is not pulled up to −100 either.
        store(QStringLiteral("MOPED"), -150.0); // no lower limit on this signal
        interest->recordWatchInterest(signedIn, QStringLiteral("v1"), items);
        QCOMPARE(moped(), -150.0);
        interest->recordWatchInterest(signedIn, QStringLiteral("unknown"), items);
        items.append(video(QStringLiteral("unknown"), QStringLiteral("c"), 0, 0, VehicleCategory::moped));
        interest->recordWatchInterest(signedIn, QStringLiteral("unknown"), items); // not remembered before
        QCOMPARE(moped(), -149.0);
        QCOMPARE(authorA(), 0.0);
    }

    void likesAndPreferencesAreLimited()
    {
        store(QStringLiteral("MOPED"), 100.0);
        interest->recordLikeInterest(signedIn, items.at(0));
        QCOMPARE(moped(), 100.0);
        QCOMPARE(authorA(), 6.0);

        store(QStringLiteral("MOPED"), -98.0);
        store(QStringLiteral("author_a"), -90.0);
        p.setLanguage(QStringLiteral("de"));
        const std::optional<QString> toast = interest->setPreference(signedIn, items.at(0), false);
        QCOMPARE(moped(), -100.0);
        QCOMPARE(authorA(), -100.0);
        QCOMPARE(toast, std::optional<QString>(QStringLiteral("Gespeichert. Wir berücksichtigen das beim nächsten Laden.")));
    }

    void twoMoreOfThisAddUp()
    {
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(interest->setPreference(signedIn, items.at(0), true),
                 std::optional<QString>(QStringLiteral("Saved. This will affect your next feed refresh.")));
        // The post p1 shares category and author with the video v1, so both calls add to the same
        // two stored numbers.
        interest->setPreference(signedIn, items.at(2), true);
        QCOMPARE(moped(), 24.0);
        QCOMPARE(authorA(), 16.0);
    }

    void followsMoveTheAuthorOnly()
    {
        interest->recordFollow(signedIn, QStringLiteral("a"), true);
        interest->recordFollow(signedIn, QStringLiteral("a"), true);
        interest->recordFollow(signedIn, QStringLiteral("a"), false);
        QCOMPARE(authorA(), 10.0);
        // Comparing the whole key list shows that no category entry was created, which moped()
        // returning 0.0 could not tell.
        QCOMPARE(p.settings->keys(QStringLiteral("interest_")), QStringList{QStringLiteral("interest_me_author_a")});
    }

    void nothingIsStoredWithoutARider()
    {
        const std::optional<QString> nobody;
        interest->recordDwell(nobody, QStringLiteral("v1"), items);
        p.clock->advance(100);
        interest->recordDwell(nobody, QStringLiteral("v2"), items);
        interest->recordWatchInterest(nobody, QStringLiteral("v1"), items);
        interest->recordLikeInterest(nobody, items.at(0));
        QCOMPARE(interest->setPreference(nobody, items.at(0), true), std::nullopt);
        interest->recordFollow(nobody, QStringLiteral("a"), true);
        interest->markSeen(nobody, QStringLiteral("v1"));
        // Without a prefix this covers the seen list as well as the interest values. The 100 ms
        // stay above would have given a signed-in rider a negative signal.
        QVERIFY(p.settings->keys().isEmpty());
        // The watch was not remembered either: a signed-in rider still gives it.
        interest->recordWatchInterest(signedIn, QStringLiteral("v1"), items);
        QCOMPARE(moped(), 1.0);
    }

    void seenListMovesIdsToTheEndAndKeepsTheNewest400()
    {
        QStringList ids;
        for (int i = 0; i < 400; ++i)
            ids.append(QStringLiteral("s%1").arg(i));
        p.settings->setValue(QStringLiteral("seen_me"), ids.join(QLatin1Char(',')));
        interest->markSeen(signedIn, QStringLiteral("s5"));
        // This local list hides the member function stored() for the rest of the test.
        QStringList stored = p.settings->text(QStringLiteral("seen_me"))->split(QLatin1Char(','));
        QCOMPARE(stored.size(), 400);
        QCOMPARE(stored.last(), QStringLiteral("s5"));
        QCOMPARE(stored.first(), QStringLiteral("s0"));

        // The list is already full, so adding an unknown id pushes out the oldest, s0. Moving s5
        // before only reordered it and dropped nothing.
        interest->markSeen(signedIn, QStringLiteral("new"));
        stored = p.settings->text(QStringLiteral("seen_me"))->split(QLatin1Char(','));
        QCOMPARE(stored.size(), 400);
        QCOMPARE(stored.first(), QStringLiteral("s1"));
        QCOMPARE(stored.last(), QStringLiteral("new"));
    }

    void seenListDropsEmptyPiecesAndRefusesIdsItCannotHold()
    {
        p.settings->setValue(QStringLiteral("seen_me"), QStringLiteral(",a,,b,"));
        interest->markSeen(signedIn, QStringLiteral("c"));
        QCOMPARE(p.settings->text(QStringLiteral("seen_me")), std::optional<QString>(QStringLiteral("a,b,c")));
        // The comma separates ids in the stored text, so "x,y" would read back as two ids. The
        // empty id would be dropped as an empty piece.
        interest->markSeen(signedIn, QStringLiteral("x,y"));
        interest->markSeen(signedIn, QString());
        QCOMPARE(p.settings->text(QStringLiteral("seen_me")), std::optional<QString>(QStringLiteral("a,b,c")));
        QCOMPARE(InterestStore(*p.settings).seenSet(signalsRider), QSet<QString>({"a", "b", "c"}));
    }

    void storedIntegersCountAsInterest()
    {
        // The value is stored as an integer, not a double. It must still be the base for the like:
        // 7 + 6 = 13, where ignoring it would give 6.
        p.settings->setValue(QStringLiteral("interest_me_author_a"), qint64(7));
        interest->recordLikeInterest(signedIn, items.at(0));
        QCOMPARE(authorA(), 13.0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedSignalsTest)
#include "tst_feed_signals.moc"
