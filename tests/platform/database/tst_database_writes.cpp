/*
 * Checks what LocalDocumentDatabase does with sets, merges, updates, creates, deletes and batches
 * of them: which values end up stored, which error code a refused write gives, and that a refused
 * batch leaves nothing behind. A test starts from an empty database, commits through m_db, waits
 * with awaitTask or turns the outcome into a number with codeOf, and then reads back with dataOf
 * or existsIn. The helpers at the top build values of an exact depth for the test of the nesting
 * limit. The database gets its time from m_clock, so tests move time by hand instead of waiting.
 */
#include "DatabaseTestSupport.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDateTime>
#include <QPoint>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace {

QString writeText(const char *text)
{
    return QString::fromUtf8(text);
}

// `levels` maps inside one another around the number 1.
QVariant nestedMaps(int levels)
{
    // With 0 levels the plain number comes back. With 2 it is wrapped twice and becomes {a: {a:
    // 1}}, so the count of maps equals `levels`.
    QVariant value = 1;
    for (int i = 0; i < levels; ++i)
        value = QVariantMap{{writeText("a"), value}};
    return value;
}

// `levels` lists and maps by turns around the number 1, a list outermost (a list holds no list).
QVariant nestedListsAndMaps(int levels)
{
    QVariant value = 1;
    // Counts down because the value is built from the inside out: the last wrap is level 1, which
    // is odd and so a list. For 3 levels the steps are [1], then {a: [1]}, then [{a: [1]}].
    // Counting up would put a map outermost for even counts.
    for (int level = levels; level > 0; --level) {
        if (level % 2 == 1)
            value = QVariantList{value};
        else
            value = QVariantMap{{writeText("a"), value}};
    }
    return value;
}

// How many levels of maps and lists `value` holds.
int nestingOf(const QVariant &value)
{
    // Starts at 0 so that an empty map or list still counts as one level, while a plain value
    // counts as none. For {a: [1], b: 2} the inner results are 1 and 0, so the answer is 2.
    int deepest = 0;
    if (value.typeId() == QMetaType::QVariantMap) {
        for (const QVariant &inner : value.toMap())
            deepest = std::max(deepest, nestingOf(inner));
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &inner : value.toList())
            deepest = std::max(deepest, nestingOf(inner));
    } else {
        return 0;
    }
    return deepest + 1;
}

// A write that leaves field "f" of `path` (which exists) nested `levels` levels deep, made the way
// `way` names.
WriteBatch deepWrite(const DocumentPath &path, const QString &way, int levels)
{
    WriteBatch batch;
    if (way == writeText("set")) {
        batch.set(path, {{writeText("x"), 1}, {writeText("f"), nestedMaps(levels)}});
    } else if (way == writeText("set of lists and maps")) {
        batch.set(path, {{writeText("x"), 1}, {writeText("f"), nestedListsAndMaps(levels)}});
    } else if (way == writeText("merge")) {
        batch.set(path, {{writeText("f"), nestedMaps(levels)}}, SetMode::Merge);
    } else if (way == writeText("update through a dotted path")) {
        // The three segments after "f" make three maps on their own, so the value brings only the
        // rest: for 10 levels, 3 come from the path and 7 from nestedMaps.
        batch.update(path, {{writeText("f.a.a.a"), nestedMaps(levels - 3)}});
    } else if (way == writeText("update of a dotted path alone")) {
        // One segment for "f" and one "a" for each level: 3 levels give "f.a.a.a" with the number
        // 1 at its end. The depth comes from the path alone, so a check that looked only at the
        // given value would miss it.
        QStringList segments(levels + 1, writeText("a"));
        segments.front() = writeText("f");
        batch.update(path, {{segments.join(u'.'), 1}});
    } else if (way == writeText("array union")) {
        // The list that the union creates is the outermost level, so the element in it is one
        // level shallower.
        batch.update(path, {{writeText("f"), FieldValue::arrayUnion({nestedMaps(levels - 1)})}});
    } else if (way == writeText("second write of a batch")) {
        // The deep value arrives in the second write, which also removes the "y" of the first. The
        // limit therefore has to hold for every write of a batch, and a refusal must undo the
        // first write too.
        batch.update(path, {{writeText("y"), 2}});
        batch.update(path, {{writeText("y"), FieldValue::deleteField()}, {writeText("f"), nestedMaps(levels)}});
    }
    return batch;
}


} // namespace

// The tests share these members but no documents, because Qt Test calls init before each test
// function and each of its data rows. No test may rely on what another one stored.
class DatabaseWriteTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the database goes first, while its folder and the
    // clock it was given still exist. Keep m_db last. The clock is not replaced between tests, so
    // it keeps the time that earlier tests added.
    TestClock m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LocalDocumentDatabase> m_db;

private Q_SLOTS:
    // Qt Test treats the rows added here as global data: the whole set of tests runs once for each
    // of them, combined with the rows of a test's own _data function.
    void initTestCase_data() { addStoreRows(); }
    void init()
    {
        // The right side of the next assignment runs before the old pointer is released. Without
        // this reset the previous database would still be open while emptyDatabase works on
        // m_folder.
        m_db.reset();
        m_db = emptyDatabase(m_clock, m_folder);
    }

    void setReplacesAndMergeMergesNestedMaps()
    {
        const DocumentPath path(writeText("users"), writeText("u1"));
        awaitTask(m_db->set(path, {{writeText("name"), writeText("Ada")}, {writeText("stats"), QVariantMap{{writeText("a"), 1}, {writeText("b"), 2}}}}));

        // The merge goes into "stats" entry by entry: a stays 1, b turns from 2 into 3 and c is
        // added. "name" is not mentioned and so stays.
        awaitTask(m_db->set(path, {{writeText("stats"), QVariantMap{{writeText("b"), 3}, {writeText("c"), 4}}}, {writeText("bio"), writeText("hi")}},
                            SetMode::Merge));
        const QVariantMap merged{
            {writeText("name"), writeText("Ada")},
            {writeText("bio"), writeText("hi")},
            {writeText("stats"), QVariantMap{{writeText("a"), qint64(1)}, {writeText("b"), qint64(3)}, {writeText("c"), qint64(4)}}}};
        QCOMPARE(dataOf(*m_db, path.toString()), merged);

        // An empty map has no entries to merge, yet it does not leave the field alone: it empties
        // "stats".
        awaitTask(m_db->set(path, {{writeText("stats"), QVariantMap{}}}, SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()).value(writeText("stats")), QVariant(QVariantMap{}));

        // Without SetMode::Merge the given fields become the whole document, so "bio" and "stats"
        // are gone afterwards.
        awaitTask(m_db->set(path, {{writeText("name"), writeText("Bea")}}));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{writeText("name"), writeText("Bea")}}));
    }

    void dottedUpdateChangesOneEntryOfAMap()
    {
        const DocumentPath path(writeText("groups"), writeText("g1"));
        awaitTask(m_db->set(path, {{writeText("readAt"), QVariantMap{{writeText("u1"), 5}, {writeText("u2"), 6}}}, {writeText("name"), writeText("Ride")}}));

        // A dotted key walks into the maps: "readAt.u1" turns 5 into 9 and leaves u2 at 6. Maps
        // missing on the way are made, so "deep.new.entry" creates both "deep" and "new".
        awaitTask(m_db->update(path, {{writeText("readAt.u1"), 9}, {writeText("deep.new.entry"), true}}));
        const QVariantMap expected{{writeText("readAt"), QVariantMap{{writeText("u1"), qint64(9)}, {writeText("u2"), qint64(6)}}},
                                   {writeText("name"), writeText("Ride")},
                                   {writeText("deep"), QVariantMap{{writeText("new"), QVariantMap{{writeText("entry"), true}}}}}};
        QCOMPARE(dataOf(*m_db, path.toString()), expected);

        // A map given to update replaces the map there whole; a value on the way that is no map gives way.
        awaitTask(m_db->update(path, {{writeText("readAt"), QVariantMap{{writeText("u3"), 1}}}, {writeText("name.first"), writeText("R")}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(writeText("readAt")), QVariant(QVariantMap{{writeText("u3"), qint64(1)}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(writeText("name")), QVariant(QVariantMap{{writeText("first"), writeText("R")}}));
    }

    void updateOfAMissingDocumentFailsAndCreatesNothing()
    {
        QCOMPARE(codeOf(m_db->update(doc(writeText("groups/none")), {{writeText("a"), 1}})), code(BackendCode::NotFound));
        // Unlike a set, an update needs the document to exist, and its failure must not leave an
        // empty document behind.
        QVERIFY(!existsIn(*m_db, writeText("groups/none")));
    }

    void createFailsWhenTheDocumentExists()
    {
        awaitTask(m_db->commit(WriteBatch().create(doc(writeText("c/x")), {{writeText("v"), 1}})));
        QCOMPARE(codeOf(m_db->commit(WriteBatch().create(doc(writeText("c/x")), {{writeText("v"), 2}}))),
                 code(BackendCode::AlreadyExists));
        // The stored 1 shows that the refused create did not overwrite the document with its 2.
        QCOMPARE(dataOf(*m_db, writeText("c/x")).value(writeText("v")), QVariant::fromValue(qint64(1)));
    }

    void deleteExistingFailsTheBatchWhenTheDocumentIsMissing()
    {
        awaitTask(m_db->set(doc(writeText("c/x")), {{writeText("v"), 1}}));
        // The failing write comes first and the second would succeed alone, so c/x survives only
        // if the batch is applied as a whole. deleteExisting insists on the document, whereas
        // deleteDocument accepts a missing one, as laterWritesOfABatchSeeEarlierOnes relies on.
        QCOMPARE(codeOf(m_db->commit(WriteBatch().deleteExisting(doc(writeText("c/gone"))).deleteDocument(doc(writeText("c/x"))))),
                 code(BackendCode::NotFound));
        QVERIFY(existsIn(*m_db, writeText("c/x")));
        awaitTask(m_db->commit(WriteBatch().deleteExisting(doc(writeText("c/x")))));
        QVERIFY(!existsIn(*m_db, writeText("c/x")));
    }

    void deleteFieldRemovesFields()
    {
        const DocumentPath path(writeText("d"), writeText("1"));
        const QVariantMap start{{writeText("a"), 1}, {writeText("b"), 2}, {writeText("m"), QVariantMap{{writeText("x"), 1}, {writeText("y"), 2}}}};
        awaitTask(m_db->set(path, start));

        // In an update the marker stands directly as the value of a key. With the dotted key "m.x"
        // it removes one entry of the map and keeps y.
        awaitTask(m_db->update(path, {{writeText("a"), FieldValue::deleteField()}, {writeText("m.x"), FieldValue::deleteField()}}));
        QCOMPARE(dataOf(*m_db, path.toString()),
                 (QVariantMap{{writeText("b"), qint64(2)}, {writeText("m"), QVariantMap{{writeText("y"), qint64(2)}}}}));

        // In a merge the marker may also stand inside a nested map. Removing the last entry leaves
        // "m" as an empty map rather than dropping it, and removing "gone", which was never there,
        // is no error.
        awaitTask(m_db->set(
            path, {{writeText("m"), QVariantMap{{writeText("y"), FieldValue::deleteField()}}}, {writeText("gone"), FieldValue::deleteField()}},
            SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{writeText("b"), qint64(2)}, {writeText("m"), QVariantMap{}}}));
    }

    void deleteFieldOutsideMergeAndUpdateTopLevelIsRefused()
    {
        const DocumentPath path(writeText("d"), writeText("1"));
        awaitTask(m_db->set(path, {{writeText("m"), QVariantMap{{writeText("x"), 1}}}}));
        // A plain set replaces the document, so there is no kept field for the marker to remove.
        QCOMPARE(codeOf(m_db->set(path, {{writeText("a"), FieldValue::deleteField()}})), code(BackendCode::InvalidArgument));
        // A map given to update replaces the old one whole, so a marker inside it is refused too.
        // The dotted key "m.x" is the form that works.
        QCOMPARE(codeOf(m_db->update(path, {{writeText("m"), QVariantMap{{writeText("x"), FieldValue::deleteField()}}}})),
                 code(BackendCode::InvalidArgument));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{writeText("m"), QVariantMap{{writeText("x"), qint64(1)}}}}));
    }

    void increments_data()
    {
        // An invalid "start" means that the field is not written at all. "by" holds the FieldValue
        // to apply, and "expected" fixes the type of the result as well as its value.
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("by");
        QTest::addColumn<QVariant>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("integer + integer")
            << QVariant(qint64(5)) << FieldValue::increment(qint64(2)) << QVariant(qint64(7));
        QTest::newRow("integer - integer")
            << QVariant(qint64(5)) << FieldValue::increment(qint64(-6)) << QVariant(qint64(-1));
        QTest::newRow("integer + double") << QVariant(qint64(5)) << FieldValue::increment(0.5) << QVariant(5.5);
        QTest::newRow("double + integer") << QVariant(1.5) << FieldValue::increment(qint64(1)) << QVariant(2.5);
        // The result is a double as soon as either side is one, even when the sum is a whole
        // number.
        QTest::newRow("double 2.0 + integer stays double")
            << QVariant(2.0) << FieldValue::increment(qint64(1)) << QVariant(3.0);
        // A missing field counts as zero and the result takes the type of the increment: the
        // integer 3 here, not 3.0.
        QTest::newRow("missing field") << QVariant() << FieldValue::increment(qint64(3)) << QVariant(qint64(3));
        // Text is not read as a number: "7" is replaced by the increment itself, giving 1.0 and
        // not 8.0.
        QTest::newRow("text field") << QVariant(writeText("7")) << FieldValue::increment(1.0) << QVariant(1.0);
        // The true sum would be max + 4, which a qint64 can't hold. The result stops at the
        // largest value instead of wrapping round to a negative one.
        QTest::newRow("saturates at the top") << QVariant(max - 1) << FieldValue::increment(qint64(5)) << QVariant(max);
        QTest::newRow("saturates at the bottom")
            << QVariant(min + 1) << FieldValue::increment(qint64(-5)) << QVariant(min);
    }

    void increments()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, by);
        QFETCH(QVariant, expected);
        const DocumentPath path(writeText("shorts"), writeText("s1"));
        QVariantMap data{{writeText("other"), 1}};
        // The key is left out rather than stored as null, so that the row for a missing field
        // really tests a missing one. "other" makes sure the document has content either way.
        if (start.isValid())
            data.insert(writeText("viewCount"), start);
        awaitTask(m_db->set(path, data));

        awaitTask(m_db->update(path, {{writeText("viewCount"), by}}));
        const QVariant stored = dataOf(*m_db, path.toString()).value(writeText("viewCount"));
        // QVariant compares numbers of different types by value, so 3 and 3.0 would pass as equal.
        // The type has to be compared separately.
        QCOMPARE(stored.typeId(), expected.typeId());
        QCOMPARE(stored, expected);
    }

    void incrementsInASetStartFromTheStoredValue()
    {
        const DocumentPath path(writeText("users"), writeText("u1"));
        awaitTask(m_db->set(path, {{writeText("followerCount"), 4}, {writeText("name"), writeText("x")}}));
        // A merge counts on from the stored 4 and gives 5. The set of a new document further down
        // has nothing to count from and stores 2.5 itself.
        awaitTask(m_db->set(path, {{writeText("followerCount"), FieldValue::increment(qint64(1))}}, SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{writeText("followerCount"), qint64(5)}, {writeText("name"), writeText("x")}}));
        awaitTask(m_db->set(doc(writeText("users/fresh")), {{writeText("n"), FieldValue::increment(2.5)}}));
        QCOMPARE(dataOf(*m_db, writeText("users/fresh")).value(writeText("n")), QVariant(2.5));
    }

    void arrayUnionAndRemove()
    {
        const DocumentPath path(writeText("groups"), writeText("g1"));
        awaitTask(m_db->set(
            path, {{writeText("members"), QVariantList{writeText("a"), 1, writeText("b"), writeText("a")}}, {writeText("invited"), writeText("not a list")}}));

        // The union appends only what the list lacks: 1.0 equals the stored 1, "b" is there
        // already, and the second "c" is a duplicate within the call. The two stored "a" stay,
        // since existing duplicates are not tidied up. A field that is no list is replaced by a
        // new list, and a removal on a missing field stores an empty one.
        awaitTask(m_db->update(path, {{writeText("members"), FieldValue::arrayUnion({writeText("c"), 1.0, writeText("b"), writeText("c")})},
                                      {writeText("invited"), FieldValue::arrayUnion({writeText("x")})},
                                      {writeText("fresh"), FieldValue::arrayRemove({writeText("x")})}}));
        QVariantMap data = dataOf(*m_db, path.toString());
        QCOMPARE(data.value(writeText("members")), QVariant(QVariantList{writeText("a"), qint64(1), writeText("b"), writeText("a"), writeText("c")}));
        QCOMPARE(data.value(writeText("invited")), QVariant(QVariantList{writeText("x")}));
        QCOMPARE(data.value(writeText("fresh")), QVariant(QVariantList{}));

        // A removal takes out every match, so both "a" go, and 1.0 removes the integer 1. A value
        // that isn't in the list is ignored.
        awaitTask(m_db->update(path, {{writeText("members"), FieldValue::arrayRemove({writeText("a"), 1.0, writeText("zzz")})}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(writeText("members")), QVariant(QVariantList{writeText("b"), writeText("c")}));
    }

    void serverTimeComesFromTheClock()
    {
        m_clock.advance(12'345);
        // Taken from the clock after the advance, so the test holds whatever time the clock
        // started from or earlier tests added.
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC);
        WriteBatch batch;
        batch.set(doc(writeText("a/1")), {{writeText("at"), FieldValue::serverTimestamp()}});
        // Works on the document set one line above in the same batch. Both stamps are expected to
        // be the same instant, at the top level and in a map created by the dotted key.
        batch.update(doc(writeText("a/1")), {{writeText("nested.at"), FieldValue::serverTimestamp()}});
        awaitTask(m_db->commit(std::move(batch)));

        const QVariantMap data = dataOf(*m_db, writeText("a/1"));
        QCOMPARE(data.value(writeText("at")).typeId(), QMetaType::QDateTime);
        QCOMPARE(data.value(writeText("at")).toDateTime(), expected);
        // QDateTime compares instants, so a local time for the same moment would pass the line
        // above. The time zone needs its own check.
        QCOMPARE(data.value(writeText("at")).toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(data.value(writeText("nested")).toMap().value(writeText("at")).toDateTime(), expected);
    }

    void valuesKeepTheirKinds()
    {
        // Kinds are kept only up to the wider type: int and unsigned int come back as 64-bit
        // integers, float as double, a string list as a general list, and a time at an offset of
        // 3600 seconds as the same instant in UTC.
        const QVariantMap written{{writeText("int"), 3},
                                  {writeText("uint"), 4u},
                                  {writeText("float"), 1.5f},
                                  {writeText("double"), 2.0},
                                  {writeText("texts"), QStringList{writeText("a")}},
                                  {writeText("none"), QVariant()},
                                  {writeText("local"), QDateTime::fromMSecsSinceEpoch(5000, QTimeZone(3600))}};
        awaitTask(m_db->set(doc(writeText("k/1")), written));
        const QVariantMap data = dataOf(*m_db, writeText("k/1"));
        QCOMPARE(data.value(writeText("int")).typeId(), QMetaType::LongLong);
        QCOMPARE(data.value(writeText("uint")).typeId(), QMetaType::LongLong);
        QCOMPARE(data.value(writeText("float")).typeId(), QMetaType::Double);
        QCOMPARE(data.value(writeText("double")).typeId(), QMetaType::Double);
        QCOMPARE(data.value(writeText("texts")), QVariant(QVariantList{writeText("a")}));
        // An absent key would give an invalid QVariant, whose type is not Nullptr, so this also
        // shows that the field itself was stored.
        QCOMPARE(data.value(writeText("none")).typeId(), QMetaType::Nullptr);
        QCOMPARE(data.value(writeText("local")).toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(data.value(writeText("local")).toDateTime().toMSecsSinceEpoch(), 5000);
    }

    void refusedWritesStoreNothing_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("unsupported type") << QVariantMap{{writeText("p"), QPoint(1, 2)}};
        // QVariant(...): a braced list of one list is a copy of that list to some compilers.
        QTest::newRow("list in a list") << QVariantMap{{writeText("l"), QVariantList{QVariant(QVariantList{1})}}};
        QTest::newRow("FieldValue in a list") << QVariantMap{{writeText("l"), QVariantList{FieldValue::serverTimestamp()}}};
        QTest::newRow("empty field name") << QVariantMap{{QString(), 1}};
        QTest::newRow("empty nested field name") << QVariantMap{{writeText("m"), QVariantMap{{QString(), 1}}}};
        QTest::newRow("invalid time stamp") << QVariantMap{{writeText("t"), QDateTime()}};
        // Small unsigned numbers are accepted, as valuesKeepTheirKinds shows, but this one is
        // greater than the largest qint64 and would change its value if stored as one.
        QTest::newRow("unsigned beyond 64-bit range") << QVariantMap{{writeText("u"), std::numeric_limits<quint64>::max()}};
    }

    void refusedWritesStoreNothing()
    {
        QFETCH(QVariantMap, data);
        WriteBatch batch;
        // A good write goes ahead of the bad one, so the test can tell a batch refused as a whole
        // from one that stops halfway.
        batch.set(doc(writeText("ok/1")), {{writeText("v"), 1}});
        batch.set(doc(writeText("bad/1")), data);
        QCOMPARE(codeOf(m_db->commit(std::move(batch))), code(BackendCode::InvalidArgument));
        QVERIFY(!existsIn(*m_db, writeText("ok/1")));
        QVERIFY(!existsIn(*m_db, writeText("bad/1")));
    }

    void valuesNestUpToTheLimitAndNoDeeper_data()
    {
        QTest::addColumn<QString>("way");
        // These strings choose the branch in deepWrite and must be spelled exactly as they are
        // there.
        for (const char *way : {"set", "set of lists and maps", "merge", "update through a dotted path",
                                "update of a dotted path alone", "array union", "second write of a batch"})
            QTest::newRow(way) << writeText(way);
    }

    // Every value the store takes reads back: one nested past the limit is refused whole, however it
    // is written, and one at the limit is stored and read.
    void valuesNestUpToTheLimitAndNoDeeper()
    {
        QFETCH(QString, way);
        const DocumentPath path = doc(writeText("deep/d"));
        const QVariantMap before{{writeText("x"), qint64(1)}};
        awaitTask(m_db->set(path, before));

        // One level past the limit, the smallest depth that has to be refused.
        const auto refusal = failureOf(m_db->commit(deepWrite(path, way, DocumentCodec::maxNesting + 1)));
        QVERIFY(refusal);
        QVERIFY(refusal->is(ErrorDomain::database, BackendCode::InvalidArgument));
        // The closing quote is left out on purpose of the match, so that both "f" alone and a
        // longer path such as "f.a.a" satisfy it.
        QVERIFY2(refusal->message().contains(writeText("\"f")), qPrintable(refusal->message()));
        QCOMPARE(dataOf(*m_db, writeText("deep/d")), before);

        // codeOf gives -1 for a task that succeeded. The same way of writing, one level shallower,
        // must go through.
        QCOMPARE(codeOf(m_db->commit(deepWrite(path, way, DocumentCodec::maxNesting))), -1);
        const QVariantMap stored = dataOf(*m_db, writeText("deep/d"));
        QCOMPARE(nestingOf(stored.value(writeText("f"))), DocumentCodec::maxNesting);
        // Reads the document through a query as well, since a value that was stored but could not
        // be read back would spoil the whole collection's result.
        QCOMPARE(idsOf(awaitTask(m_db->getDocuments(Query(collection(writeText("deep")))))), QStringList{writeText("d")});
    }

    void overlappingUpdatePathsAreRefused()
    {
        awaitTask(m_db->set(doc(writeText("o/1")), {{writeText("a"), QVariantMap{{writeText("b"), 1}}}}));
        // "a" is a prefix of "a.b", so the outcome would depend on which one is applied first. The
        // next call is refused for another reason: "a..b" has an empty segment in the middle.
        QCOMPARE(codeOf(m_db->update(doc(writeText("o/1")), {{writeText("a"), 1}, {writeText("a.b"), 2}})), code(BackendCode::InvalidArgument));
        QCOMPARE(codeOf(m_db->update(doc(writeText("o/1")), {{writeText("a..b"), 2}})), code(BackendCode::InvalidArgument));
        QCOMPARE(dataOf(*m_db, writeText("o/1")), (QVariantMap{{writeText("a"), QVariantMap{{writeText("b"), qint64(1)}}}}));
    }

    void aBatchWithOneFailingWriteStoresNothing()
    {
        awaitTask(m_db->set(doc(writeText("users/a")), {{writeText("followerCount"), 1}}));
        // Each * stands for one path segment, so among the writes below only users/a/followers/b
        // matches. It is the second of three, with one write before it to undo and one after it to
        // hold back.
        m_db->injectFailure(DatabaseOperation::Write, writeText("users/*/followers/*"), BackendCode::PermissionDenied);

        // Builds a new batch on each call, so the same three writes can be committed twice.
        auto follow = [] {
            WriteBatch batch;
            batch.set(doc(writeText("users/b/following/a")), {{writeText("v"), true}});
            batch.set(doc(writeText("users/a/followers/b")), {{writeText("v"), true}});
            batch.update(doc(writeText("users/a")), {{writeText("followerCount"), FieldValue::increment(qint64(1))}});
            return batch;
        };
        QCOMPARE(codeOf(m_db->commit(follow())), code(BackendCode::PermissionDenied));
        QVERIFY(!existsIn(*m_db, writeText("users/b/following/a")));
        QCOMPARE(dataOf(*m_db, writeText("users/a")).value(writeText("followerCount")), QVariant(qint64(1)));

        // The failure was armed once; the same batch now goes through whole.
        QCOMPARE(codeOf(m_db->commit(follow())), -1);
        QVERIFY(existsIn(*m_db, writeText("users/b/following/a")));
        QVERIFY(existsIn(*m_db, writeText("users/a/followers/b")));
        // The count is 2 and not 3, so the increment of the refused attempt was not applied late.
        QCOMPARE(dataOf(*m_db, writeText("users/a")).value(writeText("followerCount")), QVariant(qint64(2)));
    }

    void aBatchWhoseUpdateFindsNoDocumentStoresNothing()
    {
        WriteBatch batch;
        // The message is written before the update that fails, so its absence afterwards proves
        // that it was taken back.
        batch.set(doc(writeText("conversations/c1/messages/m1")), {{writeText("text"), writeText("hi")}});
        batch.update(doc(writeText("conversations/c1")), {{writeText("lastMessageText"), writeText("hi")}});
        QCOMPARE(codeOf(m_db->commit(std::move(batch))), code(BackendCode::NotFound));
        QVERIFY(!existsIn(*m_db, writeText("conversations/c1/messages/m1")));
    }

    void laterWritesOfABatchSeeEarlierOnes()
    {
        WriteBatch batch;
        batch.set(doc(writeText("n/1")), {{writeText("count"), 1}});
        // Sees the 1 set by the write before it, so the count ends at 2.
        batch.update(doc(writeText("n/1")), {{writeText("count"), FieldValue::increment(qint64(1))}});
        batch.deleteDocument(doc(writeText("n/2")));
        // Deleting a document that does not exist is no failure, and a merge into a missing
        // document creates it.
        batch.set(doc(writeText("n/2")), {{writeText("x"), 1}}, SetMode::Merge);
        awaitTask(m_db->commit(std::move(batch)));
        QCOMPARE(dataOf(*m_db, writeText("n/1")).value(writeText("count")), QVariant(qint64(2)));
        QCOMPARE(dataOf(*m_db, writeText("n/2")), (QVariantMap{{writeText("x"), qint64(1)}}));
    }

    void batchesHoldAtMost500Writes()
    {
        WriteBatch full;
        for (int i = 0; i < WriteBatch::maxWrites; ++i)
            full.set(CollectionPath(writeText("many")).document(QString::number(i)), {{writeText("i"), i}});
        // Copied before either batch is moved into commit. One more write makes 501, and the
        // missing many/0 shows that the first 500 were not stored either.
        WriteBatch tooMany = full;
        tooMany.set(doc(writeText("many/extra")), {});
        QCOMPARE(codeOf(m_db->commit(std::move(tooMany))), code(BackendCode::InvalidArgument));
        QVERIFY(!existsIn(*m_db, writeText("many/0")));
        QCOMPARE(codeOf(m_db->commit(std::move(full))), -1);
        // The literal ties the limit to 500: a changed maxWrites would fail here, although the
        // loop would follow it.
        QCOMPARE(awaitTask(m_db->getDocuments(Query(CollectionPath(writeText("many"))))).size(), qsizetype(500));
    }

    void injectedReadFailuresFailTheMatchingReadsOnly()
    {
        awaitTask(m_db->set(doc(writeText("users/u1")), {{writeText("v"), 1}}));
        // The 2 is how many matching reads fail. The reads of u1 and u2 use them up together, so
        // the third matching read succeeds.
        m_db->injectFailure(DatabaseOperation::Read, writeText("users/*"), BackendCode::Unavailable, 2);
        m_db->injectFailure(DatabaseOperation::Read, writeText("posts"), BackendCode::DeadlineExceeded);

        QCOMPARE(codeOf(m_db->getDocuments(Query(CollectionPath(writeText("users"))))), -1); // the collection is not "users/*"
        QCOMPARE(codeOf(m_db->getDocument(doc(writeText("users/u1/garage/v1")))), -1);
        QCOMPARE(codeOf(m_db->getDocument(doc(writeText("users/u1")))), code(BackendCode::Unavailable));
        QCOMPARE(codeOf(m_db->getDocument(doc(writeText("users/u2")))), code(BackendCode::Unavailable));
        QCOMPARE(codeOf(m_db->getDocument(doc(writeText("users/u1")))), -1);
        // A pattern that names a collection applies to queries on it.
        QCOMPARE(codeOf(m_db->getDocuments(Query(CollectionPath(writeText("posts"))))), code(BackendCode::DeadlineExceeded));

        m_db->injectFailure(DatabaseOperation::Read, writeText("users/*"), BackendCode::PermissionDenied, 5);
        // Drops all five armed failures before any was used, so the next read succeeds.
        m_db->clearInjectedFailures();
        QCOMPARE(codeOf(m_db->getDocument(doc(writeText("users/u1")))), -1);
    }

    void errorsCarryTheDatabaseDomain()
    {
        const auto error = failureOf(m_db->update(doc(writeText("x/1")), {{writeText("a"), 1}}));
        QVERIFY(error);
        // Checks domain and code together, because a code alone does not say which part of the
        // backend it came from.
        QVERIFY(error->is(ErrorDomain::database, BackendCode::NotFound));
        QVERIFY(!error->message().isEmpty());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseWriteTest)
#include "tst_database_writes.moc"
