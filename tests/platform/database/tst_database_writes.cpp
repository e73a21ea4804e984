#include "DatabaseTestSupport.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDateTime>
#include <QPoint>
#include <QTimeZone>

#include <limits>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class DatabaseWriteTest : public QObject
{
    Q_OBJECT

private:
    TestClock m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LocalDocumentDatabase> m_db;

private Q_SLOTS:
    void initTestCase_data() { addStoreRows(); }
    void init()
    {
        m_db.reset();
        m_db = emptyDatabase(m_clock, m_folder);
    }

    void setReplacesAndMergeMergesNestedMaps()
    {
        const DocumentPath path(s("users"), s("u1"));
        awaitTask(m_db->set(path, {{s("name"), s("Ada")}, {s("stats"), QVariantMap{{s("a"), 1}, {s("b"), 2}}}}));

        awaitTask(m_db->set(path, {{s("stats"), QVariantMap{{s("b"), 3}, {s("c"), 4}}}, {s("bio"), s("hi")}},
                            SetMode::Merge));
        const QVariantMap merged{
            {s("name"), s("Ada")},
            {s("bio"), s("hi")},
            {s("stats"), QVariantMap{{s("a"), qint64(1)}, {s("b"), qint64(3)}, {s("c"), qint64(4)}}}};
        QCOMPARE(dataOf(*m_db, path.toString()), merged);

        awaitTask(m_db->set(path, {{s("stats"), QVariantMap{}}}, SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()).value(s("stats")), QVariant(QVariantMap{}));

        awaitTask(m_db->set(path, {{s("name"), s("Bea")}}));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{s("name"), s("Bea")}}));
    }

    void dottedUpdateChangesOneEntryOfAMap()
    {
        const DocumentPath path(s("groups"), s("g1"));
        awaitTask(m_db->set(path, {{s("readAt"), QVariantMap{{s("u1"), 5}, {s("u2"), 6}}}, {s("name"), s("Ride")}}));

        awaitTask(m_db->update(path, {{s("readAt.u1"), 9}, {s("deep.new.entry"), true}}));
        const QVariantMap expected{{s("readAt"), QVariantMap{{s("u1"), qint64(9)}, {s("u2"), qint64(6)}}},
                                   {s("name"), s("Ride")},
                                   {s("deep"), QVariantMap{{s("new"), QVariantMap{{s("entry"), true}}}}}};
        QCOMPARE(dataOf(*m_db, path.toString()), expected);

        // A map given to update replaces the map there whole; a value on the way that is no map gives way.
        awaitTask(m_db->update(path, {{s("readAt"), QVariantMap{{s("u3"), 1}}}, {s("name.first"), s("R")}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(s("readAt")), QVariant(QVariantMap{{s("u3"), qint64(1)}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(s("name")), QVariant(QVariantMap{{s("first"), s("R")}}));
    }

    void updateOfAMissingDocumentFailsAndCreatesNothing()
    {
        QCOMPARE(codeOf(m_db->update(doc(s("groups/none")), {{s("a"), 1}})), code(BackendCode::NotFound));
        QVERIFY(!existsIn(*m_db, s("groups/none")));
    }

    void createFailsWhenTheDocumentExists()
    {
        awaitTask(m_db->commit(WriteBatch().create(doc(s("c/x")), {{s("v"), 1}})));
        QCOMPARE(codeOf(m_db->commit(WriteBatch().create(doc(s("c/x")), {{s("v"), 2}}))),
                 code(BackendCode::AlreadyExists));
        QCOMPARE(dataOf(*m_db, s("c/x")).value(s("v")), QVariant::fromValue(qint64(1)));
    }

    void deleteExistingFailsTheBatchWhenTheDocumentIsMissing()
    {
        awaitTask(m_db->set(doc(s("c/x")), {{s("v"), 1}}));
        QCOMPARE(codeOf(m_db->commit(WriteBatch().deleteExisting(doc(s("c/gone"))).deleteDocument(doc(s("c/x"))))),
                 code(BackendCode::NotFound));
        QVERIFY(existsIn(*m_db, s("c/x")));
        awaitTask(m_db->commit(WriteBatch().deleteExisting(doc(s("c/x")))));
        QVERIFY(!existsIn(*m_db, s("c/x")));
    }

    void deleteFieldRemovesFields()
    {
        const DocumentPath path(s("d"), s("1"));
        const QVariantMap start{{s("a"), 1}, {s("b"), 2}, {s("m"), QVariantMap{{s("x"), 1}, {s("y"), 2}}}};
        awaitTask(m_db->set(path, start));

        awaitTask(m_db->update(path, {{s("a"), FieldValue::deleteField()}, {s("m.x"), FieldValue::deleteField()}}));
        QCOMPARE(dataOf(*m_db, path.toString()),
                 (QVariantMap{{s("b"), qint64(2)}, {s("m"), QVariantMap{{s("y"), qint64(2)}}}}));

        awaitTask(m_db->set(
            path, {{s("m"), QVariantMap{{s("y"), FieldValue::deleteField()}}}, {s("gone"), FieldValue::deleteField()}},
            SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{s("b"), qint64(2)}, {s("m"), QVariantMap{}}}));
    }

    void deleteFieldOutsideMergeAndUpdateTopLevelIsRefused()
    {
        const DocumentPath path(s("d"), s("1"));
        awaitTask(m_db->set(path, {{s("m"), QVariantMap{{s("x"), 1}}}}));
        QCOMPARE(codeOf(m_db->set(path, {{s("a"), FieldValue::deleteField()}})), code(BackendCode::InvalidArgument));
        QCOMPARE(codeOf(m_db->update(path, {{s("m"), QVariantMap{{s("x"), FieldValue::deleteField()}}}})),
                 code(BackendCode::InvalidArgument));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{s("m"), QVariantMap{{s("x"), qint64(1)}}}}));
    }

    void increments_data()
    {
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
        QTest::newRow("double 2.0 + integer stays double")
            << QVariant(2.0) << FieldValue::increment(qint64(1)) << QVariant(3.0);
        QTest::newRow("missing field") << QVariant() << FieldValue::increment(qint64(3)) << QVariant(qint64(3));
        QTest::newRow("text field") << QVariant(s("7")) << FieldValue::increment(1.0) << QVariant(1.0);
        QTest::newRow("saturates at the top") << QVariant(max - 1) << FieldValue::increment(qint64(5)) << QVariant(max);
        QTest::newRow("saturates at the bottom")
            << QVariant(min + 1) << FieldValue::increment(qint64(-5)) << QVariant(min);
    }

    void increments()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, by);
        QFETCH(QVariant, expected);
        const DocumentPath path(s("shorts"), s("s1"));
        QVariantMap data{{s("other"), 1}};
        if (start.isValid())
            data.insert(s("viewCount"), start);
        awaitTask(m_db->set(path, data));

        awaitTask(m_db->update(path, {{s("viewCount"), by}}));
        const QVariant stored = dataOf(*m_db, path.toString()).value(s("viewCount"));
        QCOMPARE(stored.typeId(), expected.typeId());
        QCOMPARE(stored, expected);
    }

    void incrementsInASetStartFromTheStoredValue()
    {
        const DocumentPath path(s("users"), s("u1"));
        awaitTask(m_db->set(path, {{s("followerCount"), 4}, {s("name"), s("x")}}));
        awaitTask(m_db->set(path, {{s("followerCount"), FieldValue::increment(qint64(1))}}, SetMode::Merge));
        QCOMPARE(dataOf(*m_db, path.toString()), (QVariantMap{{s("followerCount"), qint64(5)}, {s("name"), s("x")}}));
        awaitTask(m_db->set(doc(s("users/fresh")), {{s("n"), FieldValue::increment(2.5)}}));
        QCOMPARE(dataOf(*m_db, s("users/fresh")).value(s("n")), QVariant(2.5));
    }

    void arrayUnionAndRemove()
    {
        const DocumentPath path(s("groups"), s("g1"));
        awaitTask(m_db->set(
            path, {{s("members"), QVariantList{s("a"), 1, s("b"), s("a")}}, {s("invited"), s("not a list")}}));

        awaitTask(m_db->update(path, {{s("members"), FieldValue::arrayUnion({s("c"), 1.0, s("b"), s("c")})},
                                      {s("invited"), FieldValue::arrayUnion({s("x")})},
                                      {s("fresh"), FieldValue::arrayRemove({s("x")})}}));
        QVariantMap data = dataOf(*m_db, path.toString());
        QCOMPARE(data.value(s("members")), QVariant(QVariantList{s("a"), qint64(1), s("b"), s("a"), s("c")}));
        QCOMPARE(data.value(s("invited")), QVariant(QVariantList{s("x")}));
        QCOMPARE(data.value(s("fresh")), QVariant(QVariantList{}));

        awaitTask(m_db->update(path, {{s("members"), FieldValue::arrayRemove({s("a"), 1.0, s("zzz")})}}));
        QCOMPARE(dataOf(*m_db, path.toString()).value(s("members")), QVariant(QVariantList{s("b"), s("c")}));
    }

    void serverTimeComesFromTheClock()
    {
        m_clock.advance(12'345);
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC);
        WriteBatch batch;
        batch.set(doc(s("a/1")), {{s("at"), FieldValue::serverTimestamp()}});
        batch.update(doc(s("a/1")), {{s("nested.at"), FieldValue::serverTimestamp()}});
        awaitTask(m_db->commit(std::move(batch)));

        const QVariantMap data = dataOf(*m_db, s("a/1"));
        QCOMPARE(data.value(s("at")).typeId(), QMetaType::QDateTime);
        QCOMPARE(data.value(s("at")).toDateTime(), expected);
        QCOMPARE(data.value(s("at")).toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(data.value(s("nested")).toMap().value(s("at")).toDateTime(), expected);
    }

    void valuesKeepTheirKinds()
    {
        const QVariantMap written{{s("int"), 3},
                                  {s("uint"), 4u},
                                  {s("float"), 1.5f},
                                  {s("double"), 2.0},
                                  {s("texts"), QStringList{s("a")}},
                                  {s("none"), QVariant()},
                                  {s("local"), QDateTime::fromMSecsSinceEpoch(5000, QTimeZone(3600))}};
        awaitTask(m_db->set(doc(s("k/1")), written));
        const QVariantMap data = dataOf(*m_db, s("k/1"));
        QCOMPARE(data.value(s("int")).typeId(), QMetaType::LongLong);
        QCOMPARE(data.value(s("uint")).typeId(), QMetaType::LongLong);
        QCOMPARE(data.value(s("float")).typeId(), QMetaType::Double);
        QCOMPARE(data.value(s("double")).typeId(), QMetaType::Double);
        QCOMPARE(data.value(s("texts")), QVariant(QVariantList{s("a")}));
        QCOMPARE(data.value(s("none")).typeId(), QMetaType::Nullptr);
        QCOMPARE(data.value(s("local")).toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(data.value(s("local")).toDateTime().toMSecsSinceEpoch(), 5000);
    }

    void refusedWritesStoreNothing_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("unsupported type") << QVariantMap{{s("p"), QPoint(1, 2)}};
        QTest::newRow("list in a list") << QVariantMap{{s("l"), QVariantList{QVariantList{1}}}};
        QTest::newRow("FieldValue in a list") << QVariantMap{{s("l"), QVariantList{FieldValue::serverTimestamp()}}};
        QTest::newRow("empty field name") << QVariantMap{{QString(), 1}};
        QTest::newRow("empty nested field name") << QVariantMap{{s("m"), QVariantMap{{QString(), 1}}}};
        QTest::newRow("invalid time stamp") << QVariantMap{{s("t"), QDateTime()}};
        QTest::newRow("unsigned beyond 64-bit range") << QVariantMap{{s("u"), std::numeric_limits<quint64>::max()}};
    }

    void refusedWritesStoreNothing()
    {
        QFETCH(QVariantMap, data);
        WriteBatch batch;
        batch.set(doc(s("ok/1")), {{s("v"), 1}});
        batch.set(doc(s("bad/1")), data);
        QCOMPARE(codeOf(m_db->commit(std::move(batch))), code(BackendCode::InvalidArgument));
        QVERIFY(!existsIn(*m_db, s("ok/1")));
        QVERIFY(!existsIn(*m_db, s("bad/1")));
    }

    void overlappingUpdatePathsAreRefused()
    {
        awaitTask(m_db->set(doc(s("o/1")), {{s("a"), QVariantMap{{s("b"), 1}}}}));
        QCOMPARE(codeOf(m_db->update(doc(s("o/1")), {{s("a"), 1}, {s("a.b"), 2}})), code(BackendCode::InvalidArgument));
        QCOMPARE(codeOf(m_db->update(doc(s("o/1")), {{s("a..b"), 2}})), code(BackendCode::InvalidArgument));
        QCOMPARE(dataOf(*m_db, s("o/1")), (QVariantMap{{s("a"), QVariantMap{{s("b"), qint64(1)}}}}));
    }

    void aBatchWithOneFailingWriteStoresNothing()
    {
        awaitTask(m_db->set(doc(s("users/a")), {{s("followerCount"), 1}}));
        m_db->injectFailure(DatabaseOperation::Write, s("users/*/followers/*"), BackendCode::PermissionDenied);

        auto follow = [] {
            WriteBatch batch;
            batch.set(doc(s("users/b/following/a")), {{s("v"), true}});
            batch.set(doc(s("users/a/followers/b")), {{s("v"), true}});
            batch.update(doc(s("users/a")), {{s("followerCount"), FieldValue::increment(qint64(1))}});
            return batch;
        };
        QCOMPARE(codeOf(m_db->commit(follow())), code(BackendCode::PermissionDenied));
        QVERIFY(!existsIn(*m_db, s("users/b/following/a")));
        QCOMPARE(dataOf(*m_db, s("users/a")).value(s("followerCount")), QVariant(qint64(1)));

        // The failure was armed once; the same batch now goes through whole.
        QCOMPARE(codeOf(m_db->commit(follow())), -1);
        QVERIFY(existsIn(*m_db, s("users/b/following/a")));
        QVERIFY(existsIn(*m_db, s("users/a/followers/b")));
        QCOMPARE(dataOf(*m_db, s("users/a")).value(s("followerCount")), QVariant(qint64(2)));
    }

    void aBatchWhoseUpdateFindsNoDocumentStoresNothing()
    {
        WriteBatch batch;
        batch.set(doc(s("conversations/c1/messages/m1")), {{s("text"), s("hi")}});
        batch.update(doc(s("conversations/c1")), {{s("lastMessageText"), s("hi")}});
        QCOMPARE(codeOf(m_db->commit(std::move(batch))), code(BackendCode::NotFound));
        QVERIFY(!existsIn(*m_db, s("conversations/c1/messages/m1")));
    }

    void laterWritesOfABatchSeeEarlierOnes()
    {
        WriteBatch batch;
        batch.set(doc(s("n/1")), {{s("count"), 1}});
        batch.update(doc(s("n/1")), {{s("count"), FieldValue::increment(qint64(1))}});
        batch.deleteDocument(doc(s("n/2")));
        batch.set(doc(s("n/2")), {{s("x"), 1}}, SetMode::Merge);
        awaitTask(m_db->commit(std::move(batch)));
        QCOMPARE(dataOf(*m_db, s("n/1")).value(s("count")), QVariant(qint64(2)));
        QCOMPARE(dataOf(*m_db, s("n/2")), (QVariantMap{{s("x"), qint64(1)}}));
    }

    void batchesHoldAtMost500Writes()
    {
        WriteBatch full;
        for (int i = 0; i < WriteBatch::maxWrites; ++i)
            full.set(CollectionPath(s("many")).document(QString::number(i)), {{s("i"), i}});
        WriteBatch tooMany = full;
        tooMany.set(doc(s("many/extra")), {});
        QCOMPARE(codeOf(m_db->commit(std::move(tooMany))), code(BackendCode::InvalidArgument));
        QVERIFY(!existsIn(*m_db, s("many/0")));
        QCOMPARE(codeOf(m_db->commit(std::move(full))), -1);
        QCOMPARE(awaitTask(m_db->getDocuments(Query(CollectionPath(s("many"))))).size(), qsizetype(500));
    }

    void injectedReadFailuresFailTheMatchingReadsOnly()
    {
        awaitTask(m_db->set(doc(s("users/u1")), {{s("v"), 1}}));
        m_db->injectFailure(DatabaseOperation::Read, s("users/*"), BackendCode::Unavailable, 2);
        m_db->injectFailure(DatabaseOperation::Read, s("posts"), BackendCode::DeadlineExceeded);

        QCOMPARE(codeOf(m_db->getDocuments(Query(CollectionPath(s("users"))))), -1); // the collection is not "users/*"
        QCOMPARE(codeOf(m_db->getDocument(doc(s("users/u1/garage/v1")))), -1);
        QCOMPARE(codeOf(m_db->getDocument(doc(s("users/u1")))), code(BackendCode::Unavailable));
        QCOMPARE(codeOf(m_db->getDocument(doc(s("users/u2")))), code(BackendCode::Unavailable));
        QCOMPARE(codeOf(m_db->getDocument(doc(s("users/u1")))), -1);
        QCOMPARE(codeOf(m_db->getDocuments(Query(CollectionPath(s("posts"))))), code(BackendCode::DeadlineExceeded));

        m_db->injectFailure(DatabaseOperation::Read, s("users/*"), BackendCode::PermissionDenied, 5);
        m_db->clearInjectedFailures();
        QCOMPARE(codeOf(m_db->getDocument(doc(s("users/u1")))), -1);
    }

    void errorsCarryTheDatabaseDomain()
    {
        const auto error = failureOf(m_db->update(doc(s("x/1")), {{s("a"), 1}}));
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::database, BackendCode::NotFound));
        QVERIFY(!error->message().isEmpty());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseWriteTest)
#include "tst_database_writes.moc"
