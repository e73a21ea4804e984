// Speed of the embedded document database in memory: an ordered, limited query over large
// collections, and one write fanned out to many snapshot listeners.

#include "backend/database/LocalDocumentDatabase.h"
#include "core/RealClock.h"
#include "testing/TaskProbe.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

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

// `count` short videos by `authorCount` authors with shuffled creation times, written in batches.
void fillShorts(DocumentDatabase &db, int count)
{
    QRandomGenerator random(42);
    const CollectionPath shorts(QStringLiteral("shorts"));
    for (int first = 0; first < count; first += WriteBatch::maxWrites) {
        WriteBatch batch;
        for (int i = first; i < std::min(count, first + WriteBatch::maxWrites); ++i) {
            batch.set(
                shorts.document(QStringLiteral("s%1").arg(i)),
                {{QStringLiteral("authorUid"), authorId(int(random.bounded(authorCount)))},
                 {QStringLiteral("createdAtEpochMillis"), qint64(1'700'000'000'000) + random.bounded(1'000'000'000)},
                 {QStringLiteral("caption"), QStringLiteral("Ride number %1").arg(i)},
                 {QStringLiteral("likeCount"), qint64(random.bounded(1000))}});
        }
        finished(db.commit(std::move(batch)));
    }
}

void BM_QueryNewestFirstWithLimit(benchmark::State &state)
{
    RealClock clock;
    LocalDocumentDatabase db(clock);
    fillShorts(db, int(state.range(0)));
    const Query newest = Query(CollectionPath(QStringLiteral("shorts")))
                             .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
                             .limit(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(finished(db.getDocuments(newest)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryNewestFirstWithLimit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_QueryFollowedAuthorsWithLimit(benchmark::State &state)
{
    RealClock clock;
    LocalDocumentDatabase db(clock);
    fillShorts(db, int(state.range(0)));
    QVariantList followed;
    for (int i = 0; i < Query::maxInValues; ++i)
        followed.append(authorId(i));
    const Query page = Query(CollectionPath(QStringLiteral("shorts")))
                           .where(QStringLiteral("authorUid"), Query::Op::In, followed)
                           .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
                           .limit(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(finished(db.getDocuments(page)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryFollowedAuthorsWithLimit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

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
