/*
 * Runs queries against a small fixed collection and compares the ids that come back, order
 * included. Before each test init() empties the store and writes the documents of seed(); run()
 * then awaits a query and reduces its result to ids. The tables pair a query with the expected
 * ids, or list queries that must fail with InvalidArgument. Two further tests cover the ordering
 * of values of different kinds and the separation of subcollections. Changing a document in seed()
 * shifts the expected ids of many rows.
 */
#include "DatabaseTestSupport.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

using Op = Query::Op;
using Direction = Query::Direction;

const QString items = QStringLiteral("items");

// Leaves "n" out when it is given an invalid QVariant and "tags" when the list is empty, so a
// missing field stays distinct from a stored null.
QVariantMap tagged(QVariant n, const char *t, const char *g, QVariantList tags = {})
{
    QVariantMap data{{QStringLiteral("t"), QString::fromLatin1(t)}, {QStringLiteral("g"), QString::fromLatin1(g)}};
    if (n.isValid())
        data.insert(QStringLiteral("n"), n);
    if (!tags.isEmpty())
        data.insert(QStringLiteral("tags"), tags);
    return data;
}

// The collection every query case runs on. "n" holds numbers of both kinds, a text, a null, and is
// missing from "e"; ties at n = 1 (the integer in "a", the double in "f") are broken by id.
QMap<QString, QVariantMap> seed()
{
    QMap<QString, QVariantMap> documents;
    documents.insert(QStringLiteral("a"),
                     tagged(qint64(1), "x", "g1", {QStringLiteral("red"), QStringLiteral("blue")}));
    // Only "a" and "b" have a nested rank, so ordering by meta.rank gives just "b" (1) and then
    // "a" (2).
    documents[QStringLiteral("a")].insert(QStringLiteral("meta"), QVariantMap{{QStringLiteral("rank"), qint64(2)}});
    documents.insert(QStringLiteral("b"), tagged(2.5, "y", "g1", {QStringLiteral("blue")}));
    documents[QStringLiteral("b")].insert(QStringLiteral("meta"), QVariantMap{{QStringLiteral("rank"), qint64(1)}});
    documents.insert(QStringLiteral("c"), tagged(qint64(2), "x", "g2"));
    documents.insert(QStringLiteral("d"), tagged(qint64(3), "z", "g2", {qint64(7)}));
    documents.insert(QStringLiteral("e"), tagged({}, "w", "g1"));
    documents.insert(QStringLiteral("f"), tagged(1.0, "v", "g3"));
    documents.insert(QStringLiteral("g"), tagged(QStringLiteral("2"), "u", "g3"));
    // Holds nothing but "n", so it drops out of any query that orders or filters by "g" or "t".
    documents.insert(QStringLiteral("h"), QVariantMap{{QStringLiteral("n"), nullValue()}});
    return documents;
}

// Builds a cursor document from seed() without reading the store. An id that seed() lacks would
// get an empty map.
DocumentSnapshot seeded(const QString &id)
{
    return {id, DocumentPath(items, id), true, seed().value(id)};
}

// Turns "a f" into the list a, f. Empty parts are skipped, so an empty text means no results
// rather than one empty id.
QStringList ids(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class DatabaseQueryTest : public QObject
{
    Q_OBJECT

private:
    TestClock m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared last, so it is destroyed before the folder and the clock it was opened with.
    std::unique_ptr<LocalDocumentDatabase> m_db;

    QStringList run(const Query &query) { return idsOf(awaitTask(m_db->getDocuments(query))); }

private Q_SLOTS:
    // Qt Test treats this as the global data table: each test function runs once for each row
    // added here, multiplied by its own rows.
    void initTestCase_data() { addStoreRows(); }

    void init()
    {
        // The old store goes first, so that it no longer has the folder open when m_folder is
        // handed on.
        m_db.reset();
        m_db = emptyDatabase(m_clock, m_folder);
        // Kept in a variable because both iterators must come from the same map; each call of
        // seed() builds a new one.
        const auto documents = seed();
        for (auto it = documents.cbegin(); it != documents.cend(); ++it)
            awaitTask(m_db->set(DocumentPath(items, it.key()), it.value()));
    }

    void operatorsOrdersCursorsAndLimits_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<QStringList>("expected");

        // The rows below derive their queries from this constant one. Each call yields a new
        // query, so no row affects another.
        const Query all(CollectionPath{items});
        const QString n = QStringLiteral("n");
        const QString g = QStringLiteral("g");
        const QString t = QStringLiteral("t");
        const QString tags = QStringLiteral("tags");
        QTest::newRow("no filter: every document in id order") << all << ids("a b c d e f g h");
        QTest::newRow("== matches integer and double alike") << all.where(n, Op::Equal, 1) << ids("a f");
        QTest::newRow("== null") << all.where(n, Op::Equal, nullValue()) << ids("h");
        // The matches are 1 in "a" and 1.0 in "f", a tie broken by id. The null in "h" is not
        // below 2 for a filter, although it sorts before numbers.
        QTest::newRow("< orders by its field") << all.where(n, Op::Less, 2) << ids("a f");
        QTest::newRow("<=") << all.where(n, Op::LessOrEqual, 2) << ids("a f c");
        // The text "2" in "g" sorts after all numbers but does not match, as a range filter stays
        // within the kind of its bound.
        QTest::newRow(">") << all.where(n, Op::Greater, 2) << ids("b d");
        QTest::newRow(">= stays within its kind") << all.where(n, Op::GreaterOrEqual, QString()) << ids("g");
        QTest::newRow("in") << all.where(g, Op::In, QVariantList{QStringLiteral("g2"), QStringLiteral("g3")})
                            << ids("c d f g");
        // Unlike a range, "in" does not order by its field: by value the result would be a, f, d.
        QTest::newRow("in with numbers of both kinds") << all.where(n, Op::In, QVariantList{1.0, 3}) << ids("a d f");
        QTest::newRow("array-contains") << all.where(tags, Op::ArrayContains, QStringLiteral("blue")) << ids("a b");
        QTest::newRow("array-contains a number") << all.where(tags, Op::ArrayContains, 7.0) << ids("d");
        // Null comes first, then numbers by value whatever their type, then text. "e" has no "n"
        // and so has no place in this order.
        QTest::newRow("ascending across kinds, missing field left out") << all.orderBy(n) << ids("h a f c b d g");
        // The exact reverse of the ascending row; the id that breaks ties turns round as well,
        // which puts "f" before "a".
        QTest::newRow("descending, ties by id descending")
            << all.orderBy(n, Direction::Descending) << ids("g d b c f a h");
        // Within g1 the "t" values y, x, w give b, a, e; within g2 z, x give d, c; within g3 v, u
        // give f, g.
        QTest::newRow("two orders") << all.orderBy(g).orderBy(t, Direction::Descending) << ids("b a e d c f g");
        QTest::newRow("filter with order") << all.where(g, Op::Equal, QStringLiteral("g1")).orderBy(t) << ids("e a b");
        QTest::newRow("dotted field path") << all.orderBy(QStringLiteral("meta.rank")) << ids("b a");
        QTest::newRow("limit") << all.orderBy(n).limit(3) << ids("h a f");
        QTest::newRow("limit above the count") << all.where(n, Op::Greater, 2).limit(10) << ids("b d");
        // Cursors cut the ordered list and do not filter by kind, so the text in "g" stays in,
        // while a filter of n >= 2 would drop it.
        QTest::newRow("startAt values") << all.orderBy(n).startAt(QVariantList{2}) << ids("c b d g");
        QTest::newRow("startAfter values skips every tie")
            << all.orderBy(n).startAfter(QVariantList{1}) << ids("c b d g");
        QTest::newRow("endAt values") << all.orderBy(n).endAt(QVariantList{2.5}) << ids("h a f c b");
        QTest::newRow("endBefore values") << all.orderBy(n).endBefore(QVariantList{2.5}) << ids("h a f c");
        // A document cursor includes the id, so its position lies between the two ties: "f" still
        // follows. The cursor by value above skips both.
        QTest::newRow("startAfter a document keeps later ties")
            << all.orderBy(n).startAfterDocument(seeded(QStringLiteral("a"))) << ids("f c b d g");
        QTest::newRow("startAt a document")
            << all.orderBy(n).startAtDocument(seeded(QStringLiteral("f"))) << ids("f c b d g");
        QTest::newRow("endBefore a document")
            << all.orderBy(n).endBeforeDocument(seeded(QStringLiteral("f"))) << ids("h a");
        QTest::newRow("cursor then limit")
            << all.orderBy(n).startAfterDocument(seeded(QStringLiteral("a"))).limit(2) << ids("f c");
        QTest::newRow("descending with a cursor")
            << all.orderBy(n, Direction::Descending).startAfter(QVariantList{2.5}) << ids("c f a h");
        // A cursor may give fewer values than there are orders. With g1 alone it passes all of a,
        // b and e, whatever their "t".
        QTest::newRow("cursor on the first of two orders")
            << all.orderBy(g).orderBy(t).startAfter(QVariantList{QStringLiteral("g1")}) << ids("c d g f");
        QTest::newRow("both cursors") << all.orderBy(n).startAt(QVariantList{1}).endAt(QVariantList{2}) << ids("a f c");
        // The last two are picked from the end but returned in the query's own order, d before g.
        QTest::newRow("limitToLast") << all.orderBy(n).limitToLast(2) << ids("d g");
        QTest::newRow("limitToLast with an end")
            << all.orderBy(n).endBefore(QVariantList{3}).limitToLast(2) << ids("c b");
        QTest::newRow("limitToLast descending") << all.orderBy(n, Direction::Descending).limitToLast(3) << ids("f a h");
        // U+F8FF sorts above ordinary letters, so the end bound takes in g1 and what continues it,
        // while g2 already lies beyond at its second character.
        QTest::newRow("prefix range on text")
            << all.orderBy(g).startAt(QVariantList{QStringLiteral("g")}).endAt(QVariantList{QStringLiteral("g1\uF8FF")})
            << ids("a b e");
    }

    void operatorsOrdersCursorsAndLimits()
    {
        QFETCH(Query, query);
        QFETCH(QStringList, expected);
        QCOMPARE(run(query), expected);
    }

    void valuesOfEveryKindOrderLikeTheHostedDatabase()
    {
        // Replaces the seeded store with an empty one, so the collection holds just the values
        // written below.
        m_db.reset();
        m_db = emptyDatabase(m_clock, m_folder);
        const QDateTime early = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
        const QDateTime late = QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC);
        // In ascending order; each id names its place.
        const QVariantList values{
            nullValue(),
            false,
            true,
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::infinity(),
            qint64(-5),
            0.5,
            qint64(1),
            qint64(9007199254740992),
            qint64(9007199254740993), // above the double 2^53 though the two convert to the same double
            std::numeric_limits<double>::infinity(),
            early,
            late,
            QString(),
            QStringLiteral("B"),
            QStringLiteral("a"),
            QStringLiteral("\u00E9"),
            QStringLiteral("\uF8FF"),
            QStringLiteral("\U0001F600"), // above U+F8FF by code point, below it by UTF-16 unit
            QByteArray("\x01", 1),
            QByteArray("\xFF", 1),
            QVariantList{},
            QVariantList{qint64(1)},
            QVariantList{qint64(1), qint64(2)},
            QVariantList{qint64(2)},
            QVariantMap{},
            QVariantMap{{QStringLiteral("a"), qint64(1)}},
            QVariantMap{{QStringLiteral("a"), qint64(2)}},
            QVariantMap{{QStringLiteral("b"), qint64(0)}},
        };
        QStringList expected;
        for (int i = 0; i < values.size(); ++i) {
            // Two padded digits keep the ids in the order of the list as text: v02 comes before
            // v10, which v2 would not.
            const QString id = QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
            expected.append(id);
            awaitTask(m_db->set(DocumentPath(items, id), {{QStringLiteral("v"), values.at(i)}}));
        }
        QStringList reversed(expected.crbegin(), expected.crend());

        QCOMPARE(run(Query(CollectionPath(items)).orderBy(QStringLiteral("v"))), expected);
        QCOMPARE(run(Query(CollectionPath(items)).orderBy(QStringLiteral("v"), Direction::Descending)), reversed);
        // Ties fall back to the id, so taking 2^53 and 2^53 + 1 as equal would leave both orders
        // above unchanged. This bound tells them apart: v09 must count as greater than the double
        // 2^53. Dates and texts stay out, being of other kinds.
        QCOMPARE(run(Query(CollectionPath(items)).where(QStringLiteral("v"), Op::Greater, 9007199254740992.0)),
                 ids("v09 v10"));
    }

    void refusedQueries_data()
    {
        QTest::addColumn<Query>("query");
        const Query all(CollectionPath{items});
        const QString n = QStringLiteral("n");
        // One value more than the thirty that inTakesThirtyValues() shows to be accepted.
        QVariantList thirtyOne;
        for (int i = 0; i < 31; ++i)
            thirtyOne.append(i);
        QTest::newRow("in with 31 values") << all.where(n, Op::In, thirtyOne);
        QTest::newRow("in with no values") << all.where(n, Op::In, QVariantList{});
        QTest::newRow("in without a list") << all.where(n, Op::In, 1);
        QTest::newRow("range on null") << all.where(n, Op::Less, nullValue());
        QTest::newRow("range on NaN") << all.where(n, Op::Greater, std::nan(""));
        QTest::newRow("limit 0") << all.orderBy(n).limit(0);
        QTest::newRow("limitToLast without order") << all.limitToLast(2);
        // Two values for a single order: the second has nothing to be compared with.
        QTest::newRow("cursor longer than the orders") << all.orderBy(n).startAt(QVariantList{1, 2});
        // "e" has no "n", so it has no position in this order from which to continue.
        QTest::newRow("cursor document lacking the field")
            << all.orderBy(n).startAfterDocument(seeded(QStringLiteral("e")));
        QTest::newRow("cursor document that does not exist") << all.orderBy(n).startAfterDocument(DocumentSnapshot{});
        QTest::newRow("empty field path segment") << all.orderBy(QStringLiteral("a..b"));
        QTest::newRow("invalid collection") << Query(collection(QStringLiteral("items//x")));
    }

    void refusedQueries()
    {
        QFETCH(Query, query);
        // Building a bad query raises nothing; the refusal arrives as the outcome of
        // getDocuments().
        QCOMPARE(codeOf(m_db->getDocuments(query)), code(BackendCode::InvalidArgument));
    }

    void inTakesThirtyValues()
    {
        // One real value and 29 that match nothing make exactly thirty, so the result depends on
        // g2 alone.
        QVariantList thirty{QStringLiteral("g2")};
        for (int i = 1; i < 30; ++i)
            thirty.append(QStringLiteral("other%1").arg(i));
        QCOMPARE(run(Query(CollectionPath(items)).where(QStringLiteral("g"), Op::In, thirty)), ids("c d"));
    }

    void subCollectionsAreSeparate()
    {
        // The comment has n = 1 just like "a" and "f", so it would turn up in the last query if a
        // collection also took in what lies below its documents.
        awaitTask(m_db->set(doc(QStringLiteral("items/a/comments/c1")), {{QStringLiteral("n"), 1}}));
        QCOMPARE(run(Query(collection(QStringLiteral("items/a/comments")))), ids("c1"));
        QCOMPARE(run(Query(CollectionPath(items)).where(QStringLiteral("n"), Op::Equal, 1)), ids("a f"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseQueryTest)
#include "tst_database_queries.moc"
