/*
 * Checks the score terms of FeedScores against hand-computed values, and the two orderings of
 * FeedDiversity against worked examples and slow reference loops. The reference loops spell out
 * the ordering rules directly, so they define what the real ordering has to return for random
 * lists. Elements carry their input position, and orders are compared as strings of these
 * positions. The random generators use fixed seeds and go on drawing from round to round, so a
 * round's list depends on the rounds before it.
 */
#include "FeedDiversity.h"
#include "FeedScores.h"
#include "TestRunner.h"

#include <QTest>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr qint64 scoresHourMs = 3'600'000;
constexpr qint64 nowMs = 1'767'225'600'000;
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// The index is the position in the input and the element's only identity: authors and scores
// repeat, so a changed order among equal elements shows in the indices alone.
struct Element
{
    QString author;
    double score;
    bool discovery;
    int index;
};

// "A9 B8 C7*": author letter, score in tenths, "*" for a discovery element.
QList<Element> parseElements(const QString &text)
{
    QList<Element> elements;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        elements.append({word.left(1), word.mid(1, 1).toDouble() / 10.0, word.endsWith(QLatin1Char('*')), i});
    }
    return elements;
}

// The spreading as the plain quadratic loop: every place looks at every remaining element.
QList<Element> referenceOrder(QList<Element> pool)
{
    QList<Element> result;
    while (!pool.isEmpty()) {
        QSet<QString> recent;
        // Only the authors of the last three places block. With A, B and C placed, A is still
        // blocked; once D follows, A is free again.
        for (qsizetype i = std::max<qsizetype>(0, result.size() - 3); i < result.size(); ++i)
            recent.insert(result.at(i).author);
        QList<qsizetype> allowed;
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (!recent.contains(pool.at(i).author))
                allowed.append(i);
        }
        // When every remaining author is recent, the spacing rule is dropped for this place. In
        // "A9 A8 A7 B6", A and B are both recent after A9 and B6, so A8 follows.
        if (allowed.isEmpty()) {
            for (qsizetype i = 0; i < pool.size(); ++i)
                allowed.append(i);
        }
        // Sizes 4, 9 and 14 mean the fifth, tenth and fifteenth places. Discovery only narrows
        // what the spacing rule left, so a discovery by a recent author is passed over unless the
        // fallback above let all in. With no discovery to choose, the place goes by score.
        if (result.size() % 5 == 4) {
            QList<qsizetype> discoveries;
            for (qsizetype i : allowed) {
                if (pool.at(i).discovery)
                    discoveries.append(i);
            }
            if (!discoveries.isEmpty())
                allowed = discoveries;
        }
        qsizetype best = allowed.first();
        for (qsizetype i : allowed) {
            // The strict comparison keeps the earlier element on equal scores, and takeAt leaves
            // the rest in input order, so ties come out in input order.
            if (pool.at(best).score < pool.at(i).score)
                best = i;
        }
        result.append(pool.takeAt(best));
    }
    return result;
}

// The post ordering as the plain quadratic loop with the penalty for the author just placed.
QList<Element> referencePenaltyOrder(QList<Element> pool, double penalty)
{
    QList<Element> result;
    std::optional<QString> last;
    while (!pool.isEmpty()) {
        qsizetype best = 0;
        double bestScore = 0;
        for (qsizetype i = 0; i < pool.size(); ++i) {
            const double adjusted = last && pool.at(i).author == *last ? pool.at(i).score - penalty : pool.at(i).score;
            // The first candidate is taken whatever its score, because adjusted scores can be
            // negative: 0.125 − 0.25 = −0.125 would never beat the initial 0.
            if (i == 0 || bestScore < adjusted) {
                best = i;
                bestScore = adjusted;
            }
        }
        last = pool.at(best).author;
        result.append(pool.takeAt(best));
    }
    return result;
}

// Few authors and coarse scores, so that repeats, ties and discovery places all occur.
QList<Element> randomElements(std::mt19937 &random, int count, int authors)
{
    QList<Element> elements;
    // Eighths are exact in binary, so subtracting a penalty of 0.25 does not round: 0.75 − 0.25
    // ties exactly with 0.5.
    for (int i = 0; i < count; ++i)
        elements.append({QString(QChar(u'A' + int(random() % authors))), double(random() % 8) / 8.0,
                         random() % 3 == 0, i});
    return elements;
}

// Scores of every sign and size, zero of both signs and the infinities, many of them equal: the
// spreading sorts by the scores' bits, and each of these sorts apart or ties as a comparison does.
QList<Element> extremeElements(std::mt19937 &random, int count, int authors)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // −0.0 and 0.0 compare equal but differ in the sign bit, so sorting by raw bits would split a
    // tie that has to keep input order. NaN is left out, since it has no place in an order made
    // with "<".
    const std::array<double, 12> scores = {-infinity, -1e300, -0.5, -std::numeric_limits<double>::denorm_min(),
                                           -0.0, 0.0, std::numeric_limits<double>::denorm_min(), 1e-300, 0.25,
                                           0.5000000000000001, 1e300, infinity};
    QList<Element> elements;
    for (int i = 0; i < count; ++i) {
        const double score = random() % 4 == 0 ? std::ldexp(double(random() % 1000) - 500.0, int(random() % 200) - 100)
                                               : scores[random() % scores.size()];
        elements.append({QString(QChar(u'A' + int(random() % authors))), score, random() % 3 == 0, i});
    }
    return elements;
}

QString indicesOf(const QList<Element> &elements)
{
    QStringList indices;
    for (const Element &e : elements)
        indices.append(QString::number(e.index));
    return indices.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows first, and the
// test of the same name then runs once per row.
class FeedScoresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recencyHalvesEvery72Hours_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<qint64>("createdAtMs");
        QTest::addColumn<double>("expected");
        QTest::newRow("new video") << FeedScores::videoRecencyWeight << nowMs << 0.32;
        QTest::newRow("72 h") << FeedScores::videoRecencyWeight << nowMs - 72 * scoresHourMs << 0.16;
        QTest::newRow("144 h") << FeedScores::videoRecencyWeight << nowMs - 144 * scoresHourMs << 0.08;
        // A negative age must not raise the term above its weight: halving every 72 hours without
        // a limit would give 0.32 · 2^(5/72), about 0.336.
        QTest::newRow("future") << FeedScores::videoRecencyWeight << nowMs + 5 * scoresHourMs << 0.32;
        QTest::newRow("post 72 h") << FeedScores::postRecencyWeight << nowMs - 72 * scoresHourMs << 0.19;
        QTest::newRow("far future") << FeedScores::postRecencyWeight << int64Max << 0.38;
        // nowMs − int64Min does not fit in a qint64, so a plain signed subtraction cannot form
        // this age.
        QTest::newRow("far past") << FeedScores::postRecencyWeight << int64Min << 0.0;
    }
    void recencyHalvesEvery72Hours()
    {
        QFETCH(double, weight);
        QFETCH(qint64, createdAtMs);
        QFETCH(double, expected);
        QVERIFY(qAbs(FeedScores::recency(weight, nowMs, createdAtMs) - expected) < 1e-12);
    }

    void engagementStaysWithinItsWeight_data()
    {
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<qint64>("comments");
        QTest::addColumn<qint64>("views");
        QTest::addColumn<double>("expected");
        // The video rows agree with 0.26 · min(1, (4 · (likes + 2 · comments) + 4) / (views +
        // 20)). Untouched gives 4/20 and so 0.052; 100 likes on 10 views give 404/30, capped at 1;
        // one like, two comments and 380 views give 24/400.
        QTest::newRow("video untouched") << true << qint64(0) << qint64(0) << qint64(0) << 0.052;
        QTest::newRow("video capped") << true << qint64(100) << qint64(0) << qint64(10) << 0.26;
        QTest::newRow("video comments count twice") << true << qint64(1) << qint64(2) << qint64(380) << 0.26 * 24.0 / 400.0;
        QTest::newRow("video negative views count as none") << true << qint64(0) << qint64(0) << qint64(-20) << 0.052;
        QTest::newRow("video negative likes count as none") << true << qint64(-50) << qint64(0) << qint64(0) << 0.052;
        QTest::newRow("video huge counters") << true << int64Max << int64Max << qint64(0) << 0.26;
        QTest::newRow("post untouched") << false << qint64(0) << qint64(0) << qint64(0) << 0.22 / 12.0;
        // Likes plus twice the comments make 5 + 6 = 11, and the expected share is (11 + 1) / (11
        // + 12).
        QTest::newRow("post 5 likes 3 comments") << false << qint64(5) << qint64(3) << qint64(0) << 0.22 * 12.0 / 23.0;
        // −12 would divide by zero and −13 would give the full weight without the clamp.
        QTest::newRow("post likes -12") << false << qint64(-12) << qint64(0) << qint64(0) << 0.22 / 12.0;
        QTest::newRow("post likes -13") << false << qint64(-13) << qint64(0) << qint64(0) << 0.22 / 12.0;
        // Each counter is limited by itself: −9 comments count as none beside 4 likes, giving (4 +
        // 1) / (4 + 12). Limiting only the sum 4 − 18 would give 1/12.
        QTest::newRow("post comments negative") << false << qint64(4) << qint64(-9) << qint64(0) << 0.22 * 5.0 / 16.0;
        QTest::newRow("post minimum counters") << false << int64Min << int64Min << qint64(0) << 0.22 / 12.0;
    }
    void engagementStaysWithinItsWeight()
    {
        QFETCH(bool, isVideo);
        QFETCH(qint64, likes);
        QFETCH(qint64, comments);
        QFETCH(qint64, views);
        QFETCH(double, expected);
        const double term = isVideo ? FeedScores::videoEngagement(likes, comments, views)
                                    : FeedScores::postEngagement(likes, comments);
        QVERIFY2(qAbs(term - expected) < 1e-12, qPrintable(QString::number(term, 'g', 17)));
        QVERIFY(term >= 0.0);
        QVERIFY(term <= (isVideo ? FeedScores::videoEngagementWeight : FeedScores::postEngagementWeight));
    }

    void interestIsLimited_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("40") << 40.0 << 0.12;
        QTest::newRow("-40") << -40.0 << -0.12;
        // The term grows linearly up to a stored 20 and is flat beyond it, so 10 gives half of
        // 0.12 and 40 gives no more than 20.
        QTest::newRow("10") << 10.0 << 0.06;
        QTest::newRow("20") << 20.0 << 0.12;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        // Infinity counts as no interest, not as a very large one, which would give 0.12.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0.0;
    }
    void interestIsLimited()
    {
        QFETCH(double, stored);
        QFETCH(double, expected);
        QVERIFY(qAbs(FeedScores::interest(stored) - expected) < 1e-12);
    }

    void diversitySpreadsAuthorsAndPlacesDiscovery_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only one author left") << "A9 A8 A7 B6" << "0 3 1 2";
        QTest::newRow("three places apart") << "A9 A8 B7 C6 D5" << "0 2 3 4 1";
        QTest::newRow("fifth place to discovery") << "A9 B8 C7 D6 E5 F4 G3*" << "0 1 2 3 6 4 5";
        QTest::newRow("best discovery wins") << "A9 B8 C7 D6 E1* F2* G5" << "0 1 2 3 5 6 4";
        QTest::newRow("no discovery: by score") << "A9 B8 C7 D6 E5 F4" << "0 1 2 3 4 5";
        // At the fifth place B, C and D are recent, so C4* is not allowed and E5 goes first. C4*
        // follows because no other element is left.
        QTest::newRow("discovery of a recent author waits") << "A9 B8 C7 D6 E5 C4*" << "0 1 2 3 4 5";
        QTest::newRow("discovery only at fifth place") << "A9 B1* C7 D6 E5 F4" << "0 2 3 4 1 5";
        QTest::newRow("tenth place too") << "A9 B9 C9 D9 E9* F9 G9 H9 I9 J9 K1*"
                                         << "0 1 2 3 4 5 6 7 8 10 9";
        QTest::newRow("all authors recent: by score") << "A9 B8 A7 B6" << "0 1 2 3";
        QTest::newRow("ties keep input order") << "A5 B5 C5 D5" << "0 1 2 3";
        QTest::newRow("empty") << "" << "";
    }
    void diversitySpreadsAuthorsAndPlacesDiscovery()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QList<Element> ordered = FeedDiversity::order(
            parseElements(input), [](const Element &e) { return e.author; }, [](const Element &e) { return e.score; },
            [](const Element &e) { return e.discovery; });
        QStringList indices;
        for (const Element &e : ordered)
            indices.append(QString::number(e.index));
        QCOMPARE(indices.join(QLatin1Char(' ')), expected);
    }

    void spreadingMatchesThePlainLoop()
    {
        std::mt19937 random(2024);
        for (int round = 0; round < 400; ++round) {
            // 40 and 7 share no factor, so 400 rounds reach all 280 pairs of list length and
            // author count. One author exercises the fallback throughout; seven leave room for
            // spacing.
            const QList<Element> elements = randomElements(random, 1 + round % 40, 1 + round % 7);
            const QList<Element> ordered = FeedDiversity::order(
                elements, [](const Element &e) { return e.author; }, [](const Element &e) { return e.score; },
                [](const Element &e) { return e.discovery; });
            QCOMPARE(indicesOf(ordered), indicesOf(referenceOrder(elements)));
        }
    }

    void spreadingMatchesThePlainLoopForExtremeScores()
    {
        std::mt19937 random(99);
        for (int round = 0; round < 60; ++round) {
            const QList<Element> elements = extremeElements(random, 1 + round * 10, 1 + round % 9);
            const QList<Element> spread = FeedDiversity::order(
                elements, [](const Element &e) { return e.author; }, [](const Element &e) { return e.score; },
                [](const Element &e) { return e.discovery; });
            QCOMPARE(indicesOf(spread), indicesOf(referenceOrder(elements)));
        }
    }

    void repeatPenaltyMatchesThePlainLoop()
    {
        std::mt19937 random(7);
        for (int round = 0; round < 400; ++round) {
            // 40 is a multiple of 5, so the length fixes the author count here: the 400 rounds
            // repeat 40 shapes ten times, each time with new draws.
            const QList<Element> elements = randomElements(random, 1 + round % 40, 1 + round % 5);
            // 0.25 equals two score steps, so adjusted scores tie with others too.
            const QList<Element> ordered = FeedDiversity::orderWithRepeatPenalty(
                elements, [](const Element &e) { return e.author; }, [](const Element &e) { return e.score; }, 0.25);
            QCOMPARE(indicesOf(ordered), indicesOf(referencePenaltyOrder(elements, 0.25)));
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedScoresTest)
#include "tst_feed_scores.moc"
