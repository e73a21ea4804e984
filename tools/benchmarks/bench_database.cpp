// Speed of the embedded document database: ordered, limited queries over large collections and
// writes, on the LevelDB store the app uses, beside references measured in the same run: a raw
// LevelDB read of a time-ordered index and the documents it names, and a LevelDB store without
// indexes (one record per document, read by scanning the collection, as the store worked before
// it kept indexes). The in-memory store of the tests is measured too, and one write fanned out to
// many snapshot listeners.
//
// Goals on the LevelDB store: newest 30 of 100,000 within 2x the raw read of 30 index entries and
// 30 documents; the newest 30 of 30 followed authors within 3x the raw read through an (author,
// time) index; a limited query's cost independent of the collection's size (100k/10k at most 1.5);
// a write at most 2x the cost per document of the store without indexes. The raw references open
// LevelDB as the store does (its options, Bloom filter included).

#include "backend/database/DatabaseError.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/LevelDbRecovery.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "core/RealClock.h"
#include "testing/TaskProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int authorCount = 500;

// The result of a task of the local database, which is finished when it returns.
template <typename T>
auto finished(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    if (!probe.isDone())
        throw std::logic_error("the local database should finish at once");
    return std::move(probe.value());
}

QString authorId(int index)
{
    return QStringLiteral("author%1").arg(index);
}

QVariantMap shortNumber(int i, QRandomGenerator &random)
{
    return {{QStringLiteral("authorUid"), authorId(int(random.bounded(authorCount)))},
            {QStringLiteral("createdAtEpochMillis"), qint64(1'700'000'000'000) + random.bounded(1'000'000'000)},
            {QStringLiteral("caption"), QStringLiteral("Ride number %1").arg(i)},
            {QStringLiteral("likeCount"), qint64(random.bounded(1000))}};
}

// `count` short videos by `authorCount` authors with shuffled creation times, written in batches.
void fillShorts(DocumentDatabase &db, int count)
{
    QRandomGenerator random(42);
    const CollectionPath shorts(QStringLiteral("shorts"));
    for (int first = 0; first < count; first += WriteBatch::maxWrites) {
        WriteBatch batch;
        for (int i = first; i < std::min(count, first + WriteBatch::maxWrites); ++i)
            batch.set(shorts.document(QStringLiteral("s%1").arg(i)), shortNumber(i, random));
        finished(db.commit(std::move(batch)));
    }
}

std::unique_ptr<leveldb::DB> openRaw(const QString &folder)
{
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *raw = nullptr;
    if (!leveldb::DB::Open(options, QFile::encodeName(folder).toStdString(), &raw).ok())
        throw std::runtime_error("cannot open a LevelDB database");
    return std::unique_ptr<leveldb::DB>(raw);
}

// LevelDB opened as the store opens it (its options, Bloom filter included).
std::unique_ptr<leveldb::DB> openLikeTheStore(const QString &folder)
{
    std::unique_ptr<leveldb::DB> db;
    if (!LevelDbRecovery::open(folder, &db).ok())
        throw std::runtime_error("cannot open a LevelDB database");
    return db;
}

// A LevelDB filled a moment ago goes on compacting in the background for a while after it is opened
// again, and reads timed meanwhile pay for it. Before anything is timed, each LevelDB side (the
// store, the store without indexes, the raw references) is compacted to its end, with the options
// it is read with, so that all are measured settled alike.
void settle(const QString &folder, std::unique_ptr<leveldb::DB> (*open)(const QString &))
{
    open(folder)->CompactRange(nullptr, nullptr);
}

std::string collectionKey(const CollectionPath &collection, const QString &id = {})
{
    return collection.toString().toStdString() + '\0' + id.toStdString();
}

// The LevelDB store as it was before it kept indexes: one record per document, and a query reads
// and decodes every document of its collection.
class UnindexedLevelDbStorage final : public DocumentStorage
{
public:
    explicit UnindexedLevelDbStorage(const QString &folder) : m_db(openRaw(folder)) {}

    std::optional<QVariantMap> read(const DocumentPath &path) override
    {
        std::string record;
        if (!m_db->Get(leveldb::ReadOptions(), collectionKey(path.parent(), path.id()), &record).ok())
            return std::nullopt;
        return DocumentCodec::decode(QByteArray::fromStdString(record));
    }

    void forEach(const CollectionPath &collection, const Visitor &visit) override
    {
        const std::string prefix = collectionKey(collection);
        leveldb::ReadOptions options;
        options.verify_checksums = true;
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(options));
        for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next()) {
            const QString id = QString::fromUtf8(it->key().data() + prefix.size(), qsizetype(it->key().size() - prefix.size()));
            visit(id, *DocumentCodec::decode(QByteArray(it->value().data(), qsizetype(it->value().size()))));
        }
    }

    void apply(const QList<Change> &changes) override
    {
        leveldb::WriteBatch batch;
        for (const Change &change : changes) {
            const std::string key = collectionKey(change.path.parent(), change.path.id());
            if (change.data)
                batch.Put(key, DocumentCodec::encode(*change.data).toStdString());
            else
                batch.Delete(key);
        }
        m_db->Write(leveldb::WriteOptions(), &batch);
    }

private:
    std::unique_ptr<leveldb::DB> m_db;
};

enum Store : int { memory, levelDb, unindexedLevelDb };

const char *nameOf(Store store)
{
    return store == memory ? "in memory" : store == levelDb ? "LevelDB" : "LevelDB without indexes (before)";
}

// A database of `count` short videos in `store`, filled once per run and kept for every benchmark.
// A LevelDB store is closed after the fill, settled, and opened again, as the app finds it after a
// start: what the fill left in LevelDB's write buffer then lies in a table file. (Left in the buffer,
// a small store is read from memory alone, which no start leaves it in.)
LocalDocumentDatabase &shortsIn(Store store, int count)
{
    static RealClock clock;
    static QTemporaryDir folders;
    static std::map<std::pair<int, int>, std::unique_ptr<LocalDocumentDatabase>> made;
    auto &db = made[{store, count}];
    if (!db) {
        const QString folder = folders.filePath(QStringLiteral("%1-%2").arg(int(store)).arg(count));
        const auto open = [&]() -> std::unique_ptr<LocalDocumentDatabase> {
            if (store == memory)
                return std::make_unique<LocalDocumentDatabase>(clock);
            if (store == levelDb)
                return LocalDocumentDatabase::openLevelDb(clock, folder);
            return std::make_unique<LocalDocumentDatabase>(clock, std::make_unique<UnindexedLevelDbStorage>(folder));
        };
        db = open();
        fillShorts(*db, count);
        if (store != memory) {
            db.reset();
            settle(folder, store == levelDb ? openLikeTheStore : openRaw);
            db = open();
        }
    }
    return *db;
}

void BM_QueryNewestFirstWithLimit(benchmark::State &state)
{
    const auto store = Store(state.range(0));
    LocalDocumentDatabase &db = shortsIn(store, int(state.range(1)));
    const Query newest = Query(CollectionPath(QStringLiteral("shorts")))
                             .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
                             .limit(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(finished(db.getDocuments(newest)));
    state.SetLabel(nameOf(store));
}
BENCHMARK(BM_QueryNewestFirstWithLimit)
    ->ArgsProduct({{levelDb, unindexedLevelDb, memory}, {10'000, 100'000}})
    ->Unit(benchmark::kMillisecond);

void BM_QueryFollowedAuthorsWithLimit(benchmark::State &state)
{
    const auto store = Store(state.range(0));
    LocalDocumentDatabase &db = shortsIn(store, int(state.range(1)));
    QVariantList followed;
    for (int i = 0; i < Query::maxInValues; ++i)
        followed.append(authorId(i));
    const Query page = Query(CollectionPath(QStringLiteral("shorts")))
                           .where(QStringLiteral("authorUid"), Query::Op::In, followed)
                           .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
                           .limit(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(finished(db.getDocuments(page)));
    state.SetLabel(nameOf(store));
}
BENCHMARK(BM_QueryFollowedAuthorsWithLimit)
    ->ArgsProduct({{levelDb, unindexedLevelDb, memory}, {10'000, 100'000}})
    ->Unit(benchmark::kMillisecond);

std::string bigEndian(quint64 value)
{
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(char((value >> shift) & 0xff));
    return bytes;
}

// LevelDB alone with the records of `count` shorts ("d" + id), a time-ordered index of them ("i" +
// time + id) and an (author, time) index ("a" + author + NUL + time + id), filled once per run,
// settled and opened again as the stores above are, and kept for every reference benchmark.
leveldb::DB &rawShorts(int count)
{
    static QTemporaryDir folders;
    static std::map<int, std::unique_ptr<leveldb::DB>> made;
    std::unique_ptr<leveldb::DB> &db = made[count];
    if (db)
        return *db;
    const QString folder = folders.filePath(QStringLiteral("raw-%1").arg(count));
    db = openLikeTheStore(folder);
    QRandomGenerator random(42);
    for (int first = 0; first < count; first += WriteBatch::maxWrites) {
        leveldb::WriteBatch batch;
        for (int i = first; i < std::min(count, first + WriteBatch::maxWrites); ++i) {
            const QVariantMap data = shortNumber(i, random);
            const std::string id = QStringLiteral("s%1").arg(i).toStdString();
            const std::string time = bigEndian(quint64(data.value(QStringLiteral("createdAtEpochMillis")).toLongLong()));
            const std::string author = data.value(QStringLiteral("authorUid")).toString().toStdString();
            batch.Put("i" + time + id, id);
            batch.Put("a" + author + '\0' + time + id, id);
            batch.Put(std::string("d").append(id), DocumentCodec::encode(data).toStdString());
        }
        db->Write(leveldb::WriteOptions(), &batch);
    }
    db.reset();
    settle(folder, openLikeTheStore);
    db = openLikeTheStore(folder);
    return *db;
}

// The reference: LevelDB alone, reading the newest 30 entries of the time-ordered index and the 30
// records they name (without decoding them); with checksums verified on every read (as the store
// reads) and without.
void BM_RawLevelDbNewest30(benchmark::State &state)
{
    const int count = int(state.range(0));
    leveldb::ReadOptions reading;
    reading.verify_checksums = state.range(1) != 0;
    leveldb::DB &db = rawShorts(count);
    for (auto _ : state) {
        std::unique_ptr<leveldb::Iterator> it(db.NewIterator(reading));
        std::vector<std::string> records;
        it->SeekToLast(); // the index sorts after the documents
        for (; it->Valid() && records.size() < 30; it->Prev()) {
            std::string record;
            db.Get(reading, std::string("d").append(it->value().data(), it->value().size()), &record);
            records.push_back(std::move(record));
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetLabel(reading.verify_checksums ? "raw LevelDB reference, checksums verified" : "raw LevelDB reference");
}
BENCHMARK(BM_RawLevelDbNewest30)->ArgsProduct({{10'000, 100'000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The reference of the followed authors' page: the newest 30 of 30 authors through the (author,
// time) index, one walk backwards per author merged by time, and the 30 records they name
// (without decoding them), checksums verified.
void BM_RawLevelDbFollowedNewest30(benchmark::State &state)
{
    leveldb::DB &db = rawShorts(int(state.range(0)));
    leveldb::ReadOptions reading;
    reading.verify_checksums = true;
    std::vector<std::string> prefixes;
    for (int i = 0; i < Query::maxInValues; ++i)
        prefixes.push_back("a" + authorId(i).toStdString() + '\0');
    for (auto _ : state) {
        std::vector<std::unique_ptr<leveldb::Iterator>> walks;
        for (const std::string &prefix : prefixes) {
            std::unique_ptr<leveldb::Iterator> it(db.NewIterator(reading));
            it->Seek(prefix + '\xff');
            it->Valid() ? it->Prev() : it->SeekToLast();
            walks.push_back(std::move(it));
        }
        const auto live = [&](size_t walk) {
            return walks[walk]->Valid() && walks[walk]->key().starts_with(prefixes[walk]);
        };
        std::vector<std::string> records;
        while (records.size() < 30) {
            std::optional<size_t> newest;
            for (size_t walk = 0; walk < walks.size(); ++walk) {
                if (!live(walk))
                    continue;
                const leveldb::Slice key = walks[walk]->key();
                const std::string_view rest(key.data() + prefixes[walk].size(), key.size() - prefixes[walk].size());
                if (!newest)
                    newest = walk;
                else {
                    const leveldb::Slice best = walks[*newest]->key();
                    if (rest > std::string_view(best.data() + prefixes[*newest].size(), best.size() - prefixes[*newest].size()))
                        newest = walk;
                }
            }
            if (!newest)
                break;
            std::string record;
            db.Get(reading, std::string("d").append(walks[*newest]->value().data(), walks[*newest]->value().size()), &record);
            records.push_back(std::move(record));
            walks[*newest]->Prev();
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetLabel("raw LevelDB reference, (author, time) index, checksums verified");
}
BENCHMARK(BM_RawLevelDbFollowedNewest30)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One new document per commit, as the app writes; per document.
void BM_WriteOneDocument(benchmark::State &state)
{
    const auto store = Store(state.range(0));
    RealClock clock;
    QTemporaryDir folder;
    std::unique_ptr<LocalDocumentDatabase> db =
        store == levelDb ? LocalDocumentDatabase::openLevelDb(clock, folder.path())
                         : std::make_unique<LocalDocumentDatabase>(
                               clock, std::make_unique<UnindexedLevelDbStorage>(folder.path()));
    QRandomGenerator random(7);
    const CollectionPath shorts(QStringLiteral("shorts"));
    int i = 0;
    for (auto _ : state) {
        finished(db->set(shorts.document(QStringLiteral("s%1").arg(i)), shortNumber(i, random)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(nameOf(store));
}
BENCHMARK(BM_WriteOneDocument)->Arg(levelDb)->Arg(unindexedLevelDb)->Unit(benchmark::kMicrosecond);

// Opening a store of `count` documents, as each start does: the write logs and every record are
// read once with their checksums (the indexes' entries among them).
void BM_OpenLevelDbStore(benchmark::State &state)
{
    RealClock clock;
    QTemporaryDir folder;
    fillShorts(*LocalDocumentDatabase::openLevelDb(clock, folder.path()), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalDocumentDatabase::openLevelDb(clock, folder.path()));
    state.SetLabel(nameOf(levelDb));
}
BENCHMARK(BM_OpenLevelDbStore)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Runs the event loop until `expected` listener calls have come.
void deliverAll(int &delivered, int expected)
{
    while (delivered < expected)
        QCoreApplication::processEvents();
}

void BM_FanOutToDocumentListeners(benchmark::State &state)
{
    RealClock clock;
    LocalDocumentDatabase db(clock);
    const DocumentPath user(QStringLiteral("users"), QStringLiteral("u1"));
    const int listenerCount = int(state.range(0));
    int delivered = 0;
    std::vector<ListenerRegistration> registrations;
    for (int i = 0; i < listenerCount; ++i)
        registrations.push_back(db.addSnapshotListener(
            user, [&](const DocumentSnapshot &, const std::optional<BackendError> &) { ++delivered; }));
    deliverAll(delivered, listenerCount);
    qint64 version = 0;
    for (auto _ : state) {
        delivered = 0;
        finished(db.set(user, {{QStringLiteral("version"), ++version}}));
        deliverAll(delivered, listenerCount);
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
}
BENCHMARK(BM_FanOutToDocumentListeners)->Arg(1'000)->Unit(benchmark::kMicrosecond);

// Every listener watches the newest 50 of 300 messages, as open chat threads do; each write adds one.
void BM_FanOutToQueryListeners(benchmark::State &state)
{
    RealClock clock;
    LocalDocumentDatabase db(clock);
    const CollectionPath messages =
        CollectionPath(QStringLiteral("groups")).document(QStringLiteral("g1")).collection(QStringLiteral("messages"));
    qint64 at = 0;
    auto addMessage = [&] {
        finished(db.set(messages.newDocument(), {{QStringLiteral("createdAtEpochMillis"), ++at},
                                                 {QStringLiteral("text"), QStringLiteral("hello")}}));
    };
    for (int i = 0; i < 300; ++i)
        addMessage();
    const Query thread = Query(messages).orderBy(QStringLiteral("createdAtEpochMillis")).limitToLast(50);
    const int listenerCount = int(state.range(0));
    int delivered = 0;
    std::vector<ListenerRegistration> registrations;
    for (int i = 0; i < listenerCount; ++i)
        registrations.push_back(db.addSnapshotListener(
            thread, [&](const QuerySnapshot &, const std::optional<BackendError> &) { ++delivered; }));
    deliverAll(delivered, listenerCount);
    for (auto _ : state) {
        delivered = 0;
        addMessage();
        deliverAll(delivered, listenerCount);
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
}
BENCHMARK(BM_FanOutToQueryListeners)->Arg(1'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // listeners deliver through its event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
