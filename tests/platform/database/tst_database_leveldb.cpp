/*
 * Tests the document database on a LevelDB folder: what it keeps over a restart, how it treats
 * damaged or older stores, and whether its indexed queries are right. The usual path is to write
 * through the database, close it, sometimes alter the folder with raw LevelDB calls, then open it
 * again and read. Closing first matters, because LevelDB lets one opener at a time hold a folder;
 * inner scopes and reset() do this. The raw helpers rely on the key layout: the store's own
 * records start with a zero byte, so they sort ahead of the documents. Query results are compared
 * with those of an in-memory database that was given the same writes.
 */
#include "DatabaseTestSupport.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentValues.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <leveldb/db.h>

#include <cmath>
#include <limits>

namespace {

// Reads the literal as UTF-8. Text such as "Grüße 😀" in everyKind() would come out as other
// characters if its bytes were taken for Latin-1.
QString leveldbText(const char *text)
{
    return QString::fromUtf8(text);
}

// One field of every kind, with the edges that a careless encoding loses.
QVariantMap everyKind()
{
    // The integer limits need all 64 bits and would lose digits on a way through a double. 1.0
    // must not come back as the integer 1, and 5e-324 is the smallest double above zero. The bytes
    // are given with their length of 3, as they begin with a zero byte. "a.b" is one key with a
    // dot in it, not a path into a map.
    return {
        {leveldbText("null"), nullValue()},
        {leveldbText("flag"), true},
        {leveldbText("max"), std::numeric_limits<qint64>::max()},
        {leveldbText("min"), std::numeric_limits<qint64>::min()},
        {leveldbText("wholeDouble"), 1.0},
        {leveldbText("tiny"), 5e-324},
        {leveldbText("nan"), std::numeric_limits<double>::quiet_NaN()},
        {leveldbText("inf"), std::numeric_limits<double>::infinity()},
        {leveldbText("negInf"), -std::numeric_limits<double>::infinity()},
        {leveldbText("time"), QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)},
        {leveldbText("text"), leveldbText("Grüße 😀 \"quoted\"\n")},
        {leveldbText("bytes"), QByteArray("\x00\xFF\x10", 3)},
        {leveldbText("list"), QVariantList{qint64(1), 1.0, leveldbText("1"), QVariantMap{{leveldbText("k"), false}}}},
        {leveldbText("map"), QVariantMap{{leveldbText("nested"), QVariantMap{{leveldbText("deep"), qint64(-7)}}}, {leveldbText("a.b"), leveldbText("dotted key")}}},
        {leveldbText("emptyList"), QVariantList{}},
        {leveldbText("emptyMap"), QVariantMap{}},
    };
}

// Overwrites the stored record of every document whose key ends in `id` with `record`.
void overwriteRecords(const QString &folder, const std::string &id, const std::string &record)
{
    // The database must be closed before this raw open. The default options create nothing, so a
    // wrong folder fails here instead of giving an empty store. A failing QVERIFY leaves this
    // helper, not the test that called it.
    leveldb::DB *raw = nullptr;
    QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    // Declared after `db` so that it is destroyed first: LevelDB wants its iterators gone before
    // the database closes.
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    int overwritten = 0;
    // The iterator sees the store as it was when it was made, so writing inside the loop does not
    // disturb the walk.
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        // The zero byte in front makes the id match as a whole: "broken" is not found in a key
        // that ends in "unbroken".
        if (it->key().ToString().ends_with('\0' + id)) {
            QVERIFY(db->Put(leveldb::WriteOptions(), it->key(), record).ok());
            ++overwritten;
        }
    }
    // Exactly one record must have been hit. With none, the test would go on with a sound store
    // and check nothing.
    QCOMPARE(overwritten, 1);
}

// The index entries (of any field, compound ones too) that name the document `id`.
int indexEntriesOf(const QString &folder, const std::string &id)
{
    // A store that does not open gives -1, so that a caller expecting 0 entries fails instead of
    // passing on an unread store.
    leveldb::DB *raw = nullptr;
    if (!leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok())
        return -1;
    std::unique_ptr<leveldb::DB> db(raw);
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    int entries = 0;
    // Keys are sorted by their bytes, so the entries lie together: seek to the first and stop at
    // the first key without the prefix. The length 2 is spelled out because the prefix begins with
    // a zero byte, where a plain C string would end.
    for (it->Seek(leveldb::Slice("\0i", 2)); it->Valid() && it->key().starts_with(leveldb::Slice("\0i", 2)); it->Next())
        entries += it->value() == id ? 1 : 0;
    // An entry holds the document's id as its value, so this counts by id without taking the keys
    // apart. A document with several indexed fields counts once for each entry.
    return entries;
}

// Counts the warnings that name a text while it lives (one at a time).
class WarningsNaming
{
public:
    explicit WarningsNaming(QString text) : m_text(std::move(text))
    {
        // Set before the handler is installed, since handle() uses it without a check and a
        // message may come at once.
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningsNaming::handle);
    }
    ~WarningsNaming()
    {
        // The reverse order of the constructor: the former handler goes back first, so that
        // handle() is not called with s_current already null.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    int count() const { return m_count; }

private:
    // Static because Qt takes a plain function pointer as message handler; the object is reached
    // through s_current.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && message.contains(s_current->m_text))
            ++s_current->m_count;
        // Messages are passed on whether counted or not, so that they still show in the test's
        // output.
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    // There is one slot for the whole process, hence one object at a time: a second one would take
    // over the counting and leave null behind when it goes.
    static inline WarningsNaming *s_current = nullptr;
    QString m_text;
    QtMessageHandler m_previous = nullptr;
    int m_count = 0;
};

// Removes the store's own records (indexes, markers) as a store written before indexes existed lacks them.
void dropIndexes(const QString &folder)
{
    leveldb::DB *raw = nullptr;
    QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    int dropped = 0;
    // A zero byte sorts before any other, so these records come first and the walk can stop at the
    // first document key. Deleting while walking is fine, as the iterator keeps its own view of
    // the store.
    for (it->SeekToFirst(); it->Valid() && it->key().starts_with(leveldb::Slice("\0", 1)); it->Next()) {
        QVERIFY(db->Delete(leveldb::WriteOptions(), it->key()).ok());
        ++dropped;
    }
    // Makes sure that there was something to remove; otherwise the caller would test an ordinary
    // store.
    QVERIFY(dropped > 0);
}

// Rides r0 to r4 of 10 down to 6 km, in a store that is closed again.
void storeFiveRides(Clock &clock, const QString &folder)
{
    // The database closes at the end of this function, which leaves the folder free for a raw open
    // or a new database.
    auto db = LocalDocumentDatabase::openLevelDb(clock, folder);
    for (int i = 0; i < 5; ++i)
        awaitTask(db->set(doc(leveldbText("rides/r%1").arg(i)), {{leveldbText("km"), qint64(10 - i)}}));
}

// A value for field "n" drawn from kinds that tie in an index or nearly do: integers and doubles of
// the same value, integers beyond 2^53, texts sharing a long prefix, nulls, NaN, maps, or no value.
std::optional<QVariant> randomValue(QRandomGenerator &random)
{
    // Texts made with this differ in their 301st character at the earliest, so an order that looks
    // at a shorter beginning cannot tell them apart.
    const QString longPrefix(300, QLatin1Char('p'));
    // Draws 0 to 9. Cases 0 to 7 come up once in ten each, and `default` takes 8 and 9, so the
    // small integers are twice as likely as another kind.
    switch (random.bounded(10)) {
    case 0:
        // The caller then leaves the field out, which is not the same as the stored null of case
        // 4: an order by a field drops the documents that lack it.
        return std::nullopt;
    case 1:
        // 0.0 to 4.0, the same values as the integers 0 to 4 of `default`, so that a double and an
        // integer often tie.
        return QVariant(double(random.bounded(5)));
    case 2:
        // 2^53, 2^53 + 1 or 2^53 + 2. As a double, 2^53 + 1 rounds to 2^53, so the first two tie
        // wherever integers are compared as doubles.
        return QVariant(qint64(9007199254740992) + random.bounded(3));
    case 3:
        return QVariant(longPrefix + QString::number(random.bounded(4)));
    case 4:
        return nullValue();
    case 5:
        return std::numeric_limits<double>::quiet_NaN();
    case 6:
        return QVariant(QVariantMap{{leveldbText("k"), qint64(random.bounded(2))}});
    case 7:
        // Digits as text: "3" must stay apart from the numbers 3 and 3.0.
        return QVariant(QString::number(random.bounded(5)));
    default:
        return QVariant(qint64(random.bounded(5)));
    }
}

} // namespace

// The test functions share nothing but the clock. Those that need a store make a temporary folder
// of their own, declared before the database so that the database closes before the folder is
// removed. They can therefore run in any order or singly.
class DatabaseLevelDbTest : public QObject
{
    Q_OBJECT

private:
    TestClock m_clock;

private Q_SLOTS:
    void documentsAndTheirKindsSurviveARestart()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(leveldbText("documents"));
        {
            // The inner scope closes this database, so that the next open gets the folder and has
            // to read from disk.
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
            awaitTask(db->set(doc(leveldbText("users/u1")), everyKind()));
            awaitTask(db->set(doc(leveldbText("users/u2")), {{leveldbText("rank"), 2}}));
            awaitTask(db->set(doc(leveldbText("users/u1/garage/v1")), {{leveldbText("rank"), 1}}));
            awaitTask(db->set(doc(leveldbText("users/gone")), {{leveldbText("rank"), 3}}));
            awaitTask(db->deleteDocument(doc(leveldbText("users/gone"))));
        }
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
        const QVariantMap read = dataOf(*db, leveldbText("users/u1"));
        // NaN is not equal to itself, so a plain comparison of the two maps would not do. On a
        // difference the encoded record is printed.
        QVERIFY2(DocumentValues::identical(read, everyKind()),
                 qPrintable(QString::fromUtf8(DocumentCodec::encode(read))));
        // The types are checked as well as the values, since 1.0 and 1 would pass as equal
        // numbers.
        QCOMPARE(read.value(leveldbText("max")).typeId(), QMetaType::LongLong);
        QCOMPARE(read.value(leveldbText("wholeDouble")).typeId(), QMetaType::Double);
        QCOMPARE(read.value(leveldbText("time")).toDateTime().timeSpec(), Qt::UTC);
        QVERIFY(std::isnan(read.value(leveldbText("nan")).toDouble()));

        // "u1" has no rank and is left out of an order by it, "gone" was deleted, and "v1" belongs
        // to the collection below "u1". That leaves "u2".
        QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(CollectionPath(leveldbText("users"))).orderBy(leveldbText("rank"))))),
                 QStringList{leveldbText("u2")});
        QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(collection(leveldbText("users/u1/garage")))))), QStringList{leveldbText("v1")});
        QVERIFY(!existsIn(*db, leveldbText("users/gone")));
    }

    void aRecordThatDoesNotReadWholeIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("partly");
        // What an earlier build stored before writes had a limit: "bio" 40 maps deep.
        QByteArray deep = R"({"v":1,"f":{"owner":{"s":"u1"},"v":{"i":1},"bio":)";
        // Each round opens two braces, the tagged value and the map inside it, so each closing
        // round below adds two. The last pair closes "f" and the record.
        for (int i = 0; i < 40; ++i)
            deep += R"({"m":{"a":)";
        deep += R"({"s":"x"})";
        for (int i = 0; i < 40; ++i)
            deep += "}}";
        deep += "}}";
        QTest::newRow("a field deeper than this build reads") << deep << true;
        // The tag for an integer holds a text here. The other two fields are sound and must still
        // be read.
        QTest::newRow("a field of no kind") << QByteArray(R"({"v":1,"f":{"owner":{"s":"u1"},"v":{"i":1},"bio":{"i":"one"}}})") << true;
        QTest::newRow("nothing reads") << QByteArray("\x01\x02garbage") << false;
    }

    // One record that does not read whole never fails another document's read, a query or a
    // listener: it is set aside, said once, read as the fields that read (or left out of queries when
    // none do), and replacing or deleting it takes every index entry it had with it.
    void aRecordThatDoesNotReadWholeIsSetAside()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, partly);
        QTemporaryDir dir;
        const QString folder = dir.filePath(leveldbText("documents"));
        {
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
            // Written whole first, so that the store also makes index entries for it, "bio"
            // included.
            awaitTask(db->set(doc(leveldbText("posts/broken")), {{leveldbText("owner"), leveldbText("u1")}, {leveldbText("v"), 1}, {leveldbText("bio"), leveldbText("b")}}));
            awaitTask(db->set(doc(leveldbText("posts/fine")), {{leveldbText("owner"), leveldbText("u2")}, {leveldbText("v"), 2}}));
        }
        // This changes the record alone. The index entries made from the sound version stay, so
        // the indexes now know more about the document than its record tells.
        overwriteRecords(folder, "broken", record.toStdString());

        // One list serves both queries below: "broken" comes before "fine" by id, and also by "v",
        // with 1 before 2.
        const QStringList readable = partly ? QStringList{leveldbText("broken"), leveldbText("fine")} : QStringList{leveldbText("fine")};
        const QVariantMap salvaged{{leveldbText("owner"), leveldbText("u1")}, {leveldbText("v"), qint64(1)}};
        const CollectionPath posts(leveldbText("posts"));
        // In place before the store opens, so that a warning given during the open is counted too.
        WarningsNaming warnings(leveldbText("posts/broken"));
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
        // The second round shows that reading the record again gives the same results and, with
        // the count checked below, no second warning.
        for (int twice = 0; twice < 2; ++twice) {
            QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(posts)))), readable);
            QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(posts).orderBy(leveldbText("v"))))), readable);
            QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(posts).where(leveldbText("owner"), Query::Op::Equal, leveldbText("u2"))))),
                     QStringList{leveldbText("fine")});
        }
        if (partly) {
            QCOMPARE(dataOf(*db, leveldbText("posts/broken")), salvaged);
        } else {
            // Asking for this one document is an error that names it, while the queries above just
            // leave it out. An absent document, by contrast, reads as one that does not exist.
            const auto error = failureOf(db->getDocument(doc(leveldbText("posts/broken"))));
            QVERIFY(error && error->is(ErrorDomain::database, BackendCode::DataLoss));
            QVERIFY(error->message().contains(leveldbText("posts/broken")));
        }
        QCOMPARE(warnings.count(), 1);

        // Empty until the first delivery, so that "not called yet" differs from "called with no
        // documents".
        std::optional<QStringList> listened;
        const ListenerRegistration listener = db->addSnapshotListener(Query(posts), [&](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
            // An error is kept as its text, so that it fails the comparison below and shows up in
            // the output.
            listened = error ? QStringList{error->message()} : idsOf(snapshot);
        });
        // Deliveries are queued, not made within addSnapshotListener(), so the event loop has to
        // run before the result is looked at.
        deliverQueued();
        QVERIFY(listened);
        QCOMPARE(*listened, readable);

        if (partly) {
            // Written again, it reads whole, without what did not read.
            awaitTask(db->update(doc(leveldbText("posts/broken")), {{leveldbText("v"), 5}}));
            // The update was merged into the salvaged fields: "owner" is kept, "v" goes from 1 to
            // 5, and "bio" is gone for good.
            QCOMPARE(dataOf(*db, leveldbText("posts/broken")),
                     (QVariantMap{{leveldbText("owner"), leveldbText("u1")}, {leveldbText("v"), qint64(5)}}));
            QCOMPARE(warnings.count(), 1);
        } else {
            // An update needs the present fields to merge into. With none readable it is refused,
            // so the damaged record is not replaced by one that holds "v" alone.
            QCOMPARE(codeOf(db->update(doc(leveldbText("posts/broken")), {{leveldbText("v"), 5}})), code(BackendCode::DataLoss));
        }
        // Deleting must work in both cases, also where the record cannot be read to tell which
        // index entries belong to it.
        awaitTask(db->deleteDocument(doc(leveldbText("posts/broken"))));
        deliverQueued();
        QCOMPARE(*listened, QStringList{leveldbText("fine")});
        QVERIFY(!existsIn(*db, leveldbText("posts/broken")));
        // A leftover entry for owner "u1" would lead this query to a document that is gone.
        QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(posts).where(leveldbText("owner"), Query::Op::Equal, leveldbText("u1"))))), QStringList());
        // Closed here because indexEntriesOf() opens the folder itself; with the database still
        // open it would return -1.
        db.reset();
        QCOMPARE(indexEntriesOf(folder, "broken"), 0);
    }

    // What an earlier build stored deeper than writes now go, within what the reader follows, reads.
    void aValueDeeperThanWritesGoStillReads()
    {
        QByteArray record = R"({"v":1,"f":{"bio":)";
        // Tied to the constant, so that the record stays five maps beyond it if the limit is
        // changed.
        const int maps = DocumentCodec::maxNesting + 5;
        for (int i = 0; i < maps; ++i)
            record += R"({"m":{"a":)";
        record += R"({"s":"x"})";
        for (int i = 0; i < maps; ++i)
            record += "}}";
        record += "}}";
        const auto fields = DocumentCodec::decode(record);
        QVERIFY(fields);
        // The field is looked for by name, since a result without "bio" would also pass the check
        // before.
        QVERIFY(fields->contains(leveldbText("bio")));
    }

    void aStoreWithoutIndexesIsIndexedWhenOpened()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(leveldbText("documents"));
        storeFiveRides(m_clock, folder);
        // From here the folder holds five documents and no index, so the open below has to build
        // the entries from the documents.
        dropIndexes(folder);
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
        const Query longest = Query(CollectionPath(leveldbText("rides"))).orderBy(leveldbText("km"), Query::Direction::Descending).limit(2);
        // The rides have 10, 9, 8, 7 and 6 km, so the two longest are r0 and r1.
        QCOMPARE(idsOf(awaitTask(db->getDocuments(longest))), (QStringList{leveldbText("r0"), leveldbText("r1")}));
        awaitTask(db->set(doc(leveldbText("rides/r9")), {{leveldbText("km"), qint64(99)}}));
        // The new ride must enter the rebuilt index as well: 99 km puts it ahead of r0 and pushes
        // r1 out of the limit of 2.
        QCOMPARE(idsOf(awaitTask(db->getDocuments(longest))), (QStringList{leveldbText("r9"), leveldbText("r0")}));
    }

    // A store whose indexes were written in an earlier layout (marker "1", a second entry per field)
    // is indexed anew: the old entries go, and queries in both directions read the new ones.
    void aStoreIndexedInAnEarlierLayoutIsIndexedAnew()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(leveldbText("documents"));
        storeFiveRides(m_clock, folder);
        // The lengths here and below are given because these strings contain zero bytes: without
        // the 9, the marker's key would end before its first letter.
        const std::string marker("\0mindexes", 9);
        const std::string endOfText("\0\x01", 2);
        // The entry names "r7", a document that does not exist, as storeFiveRides() writes r0 to
        // r4. If it outlived the new indexing, the count at the end would be 6 instead of 5.
        const std::string oldEntry = std::string("\0irides", 7) + endOfText + "\x01km" + endOfText + "d\x7f" + "r7" + endOfText;
        {
            leveldb::DB *raw = nullptr;
            QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
            std::unique_ptr<leveldb::DB> db(raw);
            // Replaces the marker that the store wrote for its present layout, which makes the
            // next open take the indexes for old ones.
            QVERIFY(db->Put(leveldb::WriteOptions(), marker, "1").ok());
            QVERIFY(db->Put(leveldb::WriteOptions(), oldEntry, "r7").ok());
        }
        {
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder);
            const Query rides(CollectionPath(leveldbText("rides")));
            QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(rides).orderBy(leveldbText("km"), Query::Direction::Descending).limit(2)))),
                     (QStringList{leveldbText("r0"), leveldbText("r1")}));
            // Ascending, the order is r4, r3, r2, r1, r0. limitToLast(2) takes the last two and
            // keeps that order, so r1 comes before r0, the reverse of the query above.
            QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(rides).orderBy(leveldbText("km")).limitToLast(2)))),
                     (QStringList{leveldbText("r1"), leveldbText("r0")}));
        }
        leveldb::DB *raw = nullptr;
        QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
        std::unique_ptr<leveldb::DB> db(raw);
        std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
        // Counted in the raw store, since a stale entry may lie there without showing in a query's
        // result.
        int entries = 0;
        for (it->Seek(leveldb::Slice("\0i", 2)); it->Valid() && it->key().starts_with(leveldb::Slice("\0i", 2)); it->Next())
            ++entries;
        QCOMPARE(entries, 5); // one entry for the one field of each of the five documents
        std::string version;
        QVERIFY(db->Get(leveldb::ReadOptions(), marker, &version).ok());
        QVERIFY(version != "1");
    }

    // Queries served from the indexes give what reading every document gives, however values tie in
    // the index and however documents were changed and removed before.
    void indexedQueriesAgreeWithReadingEveryDocument()
    {
        QTemporaryDir dir;
        auto indexed = LocalDocumentDatabase::openLevelDb(m_clock, dir.filePath(leveldbText("documents")));
        // The reference: a database in memory that gets the same writes and deletions, so a
        // differing answer points at the LevelDB side.
        LocalDocumentDatabase plain(m_clock);
        // A fixed seed, so that a failure comes back with the same documents on the next run.
        QRandomGenerator random(2024);
        for (int step = 0; step < 1200; ++step) {
            // 1200 steps on 300 ids: a document is touched four times on average, so many writes
            // replace an earlier value, whose index entry must go. About one step in eight
            // deletes, often an id that is not there.
            const DocumentPath path = doc(leveldbText("items/d%1").arg(random.bounded(300)));
            if (random.bounded(8) == 0) {
                awaitTask(indexed->deleteDocument(path));
                awaitTask(plain.deleteDocument(path));
                continue;
            }
            // Few distinct values, four for "g" and three for "t", so that the filters match many
            // documents and the orders are full of ties.
            QVariantMap data{{leveldbText("g"), leveldbText("g%1").arg(random.bounded(4))}, {leveldbText("t"), qint64(random.bounded(3))}};
            if (const auto value = randomValue(random))
                data.insert(leveldbText("n"), *value);
            awaitTask(indexed->set(path, data));
            awaitTask(plain.set(path, data));
        }

        const Query all(CollectionPath(leveldbText("items")));
        const QString n = leveldbText("n");
        const auto desc = Query::Direction::Descending;
        const QVariantList someGroups{leveldbText("g1"), leveldbText("g3")};
        // The queries mix orders in both directions, limits from either end, filters and cursors.
        // The bound 9007199254740992.0 is 2^53 as a double, while stored integers go up to 2^53 +
        // 2: comparing them as doubles would lose 2^53 + 1. Cursors and filters also use a value
        // of another kind than most of "n", such as a text or an empty map.
        const QList<Query> queries{
            all,
            all.limit(7),
            all.orderBy(n),
            all.orderBy(n, desc),
            all.orderBy(n).limit(5),
            all.orderBy(n, desc).limit(5),
            all.orderBy(n).limitToLast(6),
            all.orderBy(n, desc).limitToLast(6),
            all.orderBy(n).orderBy(leveldbText("t"), desc).limit(9),
            all.orderBy(leveldbText("t")).orderBy(n).limit(9),
            all.where(n, Query::Op::GreaterOrEqual, qint64(2)).limit(4),
            all.where(n, Query::Op::Less, leveldbText("3")).orderBy(n, desc).limit(4),
            all.where(n, Query::Op::Greater, 9007199254740992.0),
            all.where(n, Query::Op::Equal, qint64(1)),
            all.where(n, Query::Op::Equal, nullValue()).limit(3),
            all.where(leveldbText("g"), Query::Op::In, someGroups),
            all.where(leveldbText("g"), Query::Op::In, someGroups).orderBy(n, desc).limit(5),
            all.where(leveldbText("g"), Query::Op::Equal, leveldbText("g2")).orderBy(leveldbText("t")).limit(3),
            all.where(leveldbText("t"), Query::Op::In, QVariantList{1, 2.0}).limit(8),
            all.where(leveldbText("t"), Query::Op::In, QVariantList{0, 1, 2}).orderBy(n, desc).limit(5), // many candidates
            all.orderBy(n).startAfter(QVariantList{qint64(1)}).limit(5),
            all.orderBy(n, desc).startAt(QVariantList{leveldbText("3")}).endBefore(QVariantList{qint64(0)}),
            all.orderBy(n).endAt(QVariantList{QVariantMap{}}).limitToLast(4),
        };
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const QStringList expected = idsOf(awaitTask(plain.getDocuments(queries.at(i))));
            // The lists are compared in order, so documents that tie must also come out in the
            // same sequence. The number in the message counts from 0.
            QVERIFY2(idsOf(awaitTask(indexed->getDocuments(queries.at(i)))) == expected,
                     qPrintable(leveldbText("query %1").arg(i)));
        }
    }

    // An equality on one field with an order by another, served by merging the stretches of a
    // compound index, gives what reading every document gives: ties in the order and in the index,
    // cursors, further filters and orders, limits from either end, documents that moved between
    // values or went, and a store whose indexes were made before it kept the compound index.
    void mergedCompoundStretchesAgreeWithReadingEveryDocument()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(leveldbText("documents"));
        auto indexed = LocalDocumentDatabase::openLevelDb(m_clock, folder);
        LocalDocumentDatabase plain(m_clock);
        const QString author = leveldbText("authorUid");
        const QString created = leveldbText("createdAtEpochMillis");
        const QString likes = leveldbText("likeCount");
        // Integer 3 and double 3.0 are equal numbers of different kinds, and null is a value to
        // filter by like the others.
        const QVariantList authors{leveldbText("a0"), leveldbText("a1"), leveldbText("a2"), qint64(3), 3.0, nullValue()};
        QRandomGenerator random(47);
        // Both calls draw from the same generator, so the second one goes on with new changes
        // instead of repeating the first.
        const auto write = [&](int steps) {
            for (int step = 0; step < steps; ++step) {
                const DocumentPath path = doc(leveldbText("shorts/s%1").arg(random.bounded(400)));
                if (random.bounded(10) == 0) {
                    awaitTask(indexed->deleteDocument(path));
                    awaitTask(plain.deleteDocument(path));
                    continue;
                }
                QVariantMap data{{likes, qint64(random.bounded(4))}};
                // About one document in twelve has no author and must not turn up in a filter on
                // it.
                if (random.bounded(12) != 0)
                    data.insert(author, authors.at(random.bounded(int(authors.size()))));
                // Two times in three the time is an integer from 0 to 49, which makes many ties
                // among up to 400 documents. Otherwise it is one of the odd values of
                // randomValue(), or missing.
                if (const auto value = random.bounded(3) == 0 ? randomValue(random) : std::optional<QVariant>(qint64(random.bounded(50))))
                    data.insert(created, *value);
                awaitTask(indexed->set(path, data));
                awaitTask(plain.set(path, data));
            }
        };
        write(1500);

        const Query all(CollectionPath(leveldbText("shorts")));
        const auto desc = Query::Direction::Descending;
        // "a1" is left out, so that there are documents the filter has to pass over.
        const QVariantList some{leveldbText("a0"), leveldbText("a2"), qint64(3), nullValue()};
        const Query followed = all.where(author, Query::Op::In, some);
        // Taken from the reference, so that it does not depend on the index under test. It is the
        // twelfth document of the order and keeps the state of this moment, even when later writes
        // change or delete that document.
        const DocumentSnapshot cursor = awaitTask(plain.getDocuments(followed.orderBy(created, desc).limit(12))).documents.last();
        // The filter on 3 and 3.0 names one number twice, and a document must not be listed twice
        // for it. "nobody" matches no document, so there the stretch to merge is empty.
        const QList<Query> queries{
            followed.orderBy(created, desc).limit(30),
            followed.orderBy(created).limit(7),
            followed.orderBy(created, desc),
            followed.orderBy(created).limitToLast(9),
            followed.orderBy(created, desc).limitToLast(9),
            followed.orderBy(created, desc).orderBy(likes).limit(15),
            followed.where(likes, Query::Op::GreaterOrEqual, qint64(2)).orderBy(created, desc).limit(10),
            followed.where(created, Query::Op::Less, qint64(30)).orderBy(created, desc).limit(10),
            followed.orderBy(created, desc).startAfterDocument(cursor).limit(10),
            followed.orderBy(created, desc).startAt(QVariantList{qint64(40)}).endBefore(QVariantList{qint64(10)}),
            all.where(author, Query::Op::In, QVariantList{qint64(3), 3.0}).orderBy(created).limit(5),
            all.where(author, Query::Op::Equal, leveldbText("a1")).orderBy(created, desc).limit(6),
            all.where(author, Query::Op::Equal, nullValue()).orderBy(created).limit(6),
            all.where(author, Query::Op::Equal, leveldbText("nobody")).orderBy(created).limit(6),
        };
        // Compares the whole list of queries at one moment; `when` tells in the message which of
        // the three rounds failed.
        const auto agree = [&](const QString &when) {
            for (qsizetype i = 0; i < queries.size(); ++i) {
                const QStringList expected = idsOf(awaitTask(plain.getDocuments(queries.at(i))));
                QVERIFY2(idsOf(awaitTask(indexed->getDocuments(queries.at(i)))) == expected,
                         qPrintable(leveldbText("query %1 %2").arg(i).arg(when)));
            }
        };
        agree(leveldbText("after the writes"));
        // Moves documents between authors and times and deletes some, so the second round also
        // finds entries that were left behind or not added.
        write(600);
        agree(leveldbText("after more writes"));

        // Indexed before the store kept compound indexes: marker "2", no compound entries.
        indexed.reset();
        {
            leveldb::DB *raw = nullptr;
            QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
            std::unique_ptr<leveldb::DB> db(raw);
            // Without the older marker the store would count as up to date, and the entries
            // removed below would not be made again.
            QVERIFY(db->Put(leveldb::WriteOptions(), std::string("\0mindexes", 9), "2").ok());
            std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
            // 12 bytes: nine for the name, the two that end a text, and "b". The literal is split
            // because "\x01b" would be read as a single escape, b being a hex digit.
            const std::string compoundField("authorUid\0\x01" "b", 12);
            int dropped = 0;
            for (it->Seek(leveldb::Slice("\0i", 2)); it->Valid() && it->key().starts_with(leveldb::Slice("\0i", 2)); it->Next()) {
                // The name alone is not enough to search for, as the field's plain index entries
                // contain it too; those are to stay.
                if (it->key().ToString().find(compoundField) != std::string::npos) {
                    QVERIFY(db->Delete(leveldb::WriteOptions(), it->key()).ok());
                    ++dropped;
                }
            }
            // With nothing removed, the last round would not show that the compound index is built
            // anew.
            QVERIFY(dropped > 0);
        }
        indexed = LocalDocumentDatabase::openLevelDb(m_clock, folder);
        // The documents have not changed since the second round, so a difference here comes from
        // the new indexing.
        agree(leveldbText("after indexing anew"));
    }

    void malformedRecordsAreNotRead_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("\x01\x02garbage");
        // Three braces are opened and one is closed.
        QTest::newRow("cut short") << QByteArray(R"({"v":1,"f":{"a":{"i":1})");
        QTest::newRow("other version") << QByteArray(R"({"v":2,"f":{}})");
        QTest::newRow("no fields") << QByteArray(R"({"v":1})");
        QTest::newRow("untagged value") << QByteArray(R"({"v":1,"f":{"a":1}})");
        QTest::newRow("unknown kind") << QByteArray(R"({"v":1,"f":{"a":{"q":1}}})");
        QTest::newRow("two kinds") << QByteArray(R"({"v":1,"f":{"a":{"i":1,"s":"x"}}})");
        // 2^63, one more than the largest signed 64-bit integer, 9223372036854775807.
        QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"v":1,"f":{"a":{"i":9223372036854775808}}})");
        QTest::newRow("fraction as integer") << QByteArray(R"({"v":1,"f":{"a":{"i":1.5}}})");
        QTest::newRow("bad base64") << QByteArray(R"({"v":1,"f":{"a":{"y":"@@"}}})");
        QTest::newRow("bad double word") << QByteArray(R"({"v":1,"f":{"a":{"d":"nan"}}})");
        // The first element is sound and the second has no tag: one bad element is enough to
        // refuse the record.
        QTest::newRow("bad element") << QByteArray(R"({"v":1,"f":{"a":{"l":[{"i":1},2]}}})");
        QByteArray deep = R"({"v":1,"f":{"a":)";
        // 200 maps deep, against the few beyond maxNesting that
        // aValueDeeperThanWritesGoStillReads() expects to be read. The innermost value is a proper
        // null, so the depth is the one thing wrong.
        for (int i = 0; i < 200; ++i)
            deep += R"({"m":{"a":)";
        deep += R"({"n":null})";
        for (int i = 0; i < 200; ++i)
            deep += "}}";
        deep += "}}";
        QTest::newRow("too deep") << deep;
    }

    void malformedRecordsAreNotRead()
    {
        QFETCH(QByteArray, record);
        // decode() gives all or nothing: one bad field and there is no result. Keeping the
        // readable fields, as aRecordThatDoesNotReadWholeIsSetAside() expects, is a matter of
        // reading through the database.
        QVERIFY(!DocumentCodec::decode(record));
    }

    void aSecondOpenOfTheSameFolderIsRefused()
    {
        QTemporaryDir dir;
        // Not used again, but it has to live to the end of the test, since it is what holds the
        // folder.
        auto first = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
        try {
            auto second = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
            QFAIL("the second open should fail");
        } catch (const BackendError &error) {
            // The caller gets a BackendError with a code to act on, not a database that shares the
            // folder.
            QVERIFY(error.is(ErrorDomain::database, BackendCode::Unavailable));
        }
    }

    void aBatchIsAllOrNothingOnDisk()
    {
        QTemporaryDir dir;
        {
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
            // The failure is tied to the second document of the batch, so the first one is sound
            // by itself and must be held back because of its neighbour.
            db->injectFailure(DatabaseOperation::Write, leveldbText("b/2"), BackendCode::Aborted);
            WriteBatch batch;
            batch.set(doc(leveldbText("b/1")), {{leveldbText("v"), 1}});
            batch.set(doc(leveldbText("b/2")), {{leveldbText("v"), 2}});
            QCOMPARE(codeOf(db->commit(batch)), code(BackendCode::Aborted));
            // The database still takes writes after the failed batch. Deleting "b/1" is no error
            // though it was not stored; deleteExisting() is the strict form.
            awaitTask(db->commit(WriteBatch().set(doc(leveldbText("b/3")), {{leveldbText("v"), 3}}).deleteDocument(doc(leveldbText("b/1")))));
        }
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
        // Read after a restart, so the result shows what reached the disk: "b/3" from the second
        // batch and nothing of the first.
        QCOMPARE(idsOf(awaitTask(db->getDocuments(Query(CollectionPath(leveldbText("b")))))), QStringList{leveldbText("3")});
    }

    // A pair of edges created only when absent and removed only when present: a batch that fails its
    // precondition stores nothing, also after a restart.
    void preconditionsHoldOnDisk()
    {
        QTemporaryDir dir;
        {
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
            // "e/1" is the edge and "n/1" a count beside it. Each batch gives "c" another number,
            // 1 to 4, so the value read shows which batch wrote last.
            awaitTask(db->commit(WriteBatch().create(doc(leveldbText("e/1")), {{leveldbText("v"), 1}}).set(doc(leveldbText("n/1")), {{leveldbText("c"), 1}})));
            // "e/1" is there already, so create() fails and the sound write of 2 beside it must
            // not be stored either.
            QCOMPARE(codeOf(db->commit(WriteBatch().create(doc(leveldbText("e/1")), {{leveldbText("v"), 2}}).set(doc(leveldbText("n/1")), {{leveldbText("c"), 2}}))),
                     code(BackendCode::AlreadyExists));
            // "e/2" was not created, so there is nothing to remove, and the 3 is dropped with it.
            QCOMPARE(codeOf(db->commit(WriteBatch().deleteExisting(doc(leveldbText("e/2"))).set(doc(leveldbText("n/1")), {{leveldbText("c"), 3}}))),
                     code(BackendCode::NotFound));
            // Succeeds only if "e/1" came through both failed batches.
            awaitTask(db->commit(WriteBatch().deleteExisting(doc(leveldbText("e/1"))).set(doc(leveldbText("n/1")), {{leveldbText("c"), 4}})));
        }
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, dir.path());
        QVERIFY(!awaitTask(db->getDocument(doc(leveldbText("e/1")))).exists);
        // The 4 was written as an int and is read as a 64-bit integer, so the expected value is
        // given that type.
        QCOMPARE(awaitTask(db->getDocument(doc(leveldbText("n/1")))).data.value(leveldbText("c")), QVariant::fromValue(qint64(4)));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseLevelDbTest)
#include "tst_database_leveldb.moc"
