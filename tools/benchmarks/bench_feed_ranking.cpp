// Cost of ranking a batch of feed items on the device: the first read of the short-video list or
// of the post list after a load scores every item and spreads the authors. A load brings 30 items
// of a kind; a filter change can reveal everything loaded so far, so larger batches are measured too.
// Besides the warmed passes, a fresh ranking's first read and the first ranking of a process (as
// after a start) are timed.

#include "FeedDiversity.h"
#include "FeedItem.h"
#include "FeedRanking.h"
#include "InterestStore.h"

#include "device/QSettingsStore.h"
#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

#include <sys/resource.h>

namespace {

constexpr qint64 hourMs = 3'600'000;
const QString rider = QStringLiteral("rider");

// `count` items of one kind by count / 5 authors (so authors repeat and the spreading has work),
// created over the last 30 days, with a spread of counters and categories.
QList<FeedItem> makeItems(int count, bool videos, qint64 nowMs)
{
    std::mt19937_64 random(11);
    const int authors = std::max(1, count / 5);
    const QList<VehicleCategory> categories = VehicleCategory::allCases();
    QList<FeedItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString author = QStringLiteral("author-%1").arg(random() % authors);
        const VehicleCategory category = categories.at(static_cast<qsizetype>(random() % categories.size()));
        const qint64 created = nowMs - static_cast<qint64>(random() % (30 * 24 * hourMs));
        const QStringList liked = random() % 10 == 0 ? QStringList{rider} : QStringList{};
        if (videos) {
            ShortVideo video;
            video.id = QStringLiteral("v%1").arg(i);
            video.authorUid = author;
            video.vehicleCategory = category;
            video.createdAtEpochMillis = created;
            video.likeCount = static_cast<qint64>(random() % 500);
            video.commentCount = static_cast<qint64>(random() % 100);
            video.viewCount = static_cast<qint64>(random() % 5000);
            video.likedUids = liked;
            items.append(FeedItem::video(video));
        } else {
            Post post;
            post.id = QStringLiteral("p%1").arg(i);
            post.authorUid = author;
            post.vehicleCategory = category;
            post.createdAtEpochMillis = created;
            post.likeCount = static_cast<qint64>(random() % 500);
            post.commentCount = static_cast<qint64>(random() % 100);
            post.likedUids = liked;
            items.append(FeedItem::post(post));
        }
    }
    return items;
}

// A rider with interests in every category, in a hundred authors and a full seen list.
void storeInterests(Settings &settings, int authors)
{
    for (VehicleCategory category : VehicleCategory::allCases())
        settings.setValue(InterestStore::categoryKey(rider, category), 12.0);
    for (int i = 0; i < std::min(authors, 100); ++i)
        settings.setValue(InterestStore::authorKey(rider, QStringLiteral("author-%1").arg(i)), 8.0);
    QStringList seen;
    for (int i = 0; i < InterestStore::seenCapacity; ++i)
        seen.append(QStringLiteral("v%1").arg(i * 3));
    settings.setValue(InterestStore::seenKey(rider), seen.join(QLatin1Char(',')));
}

// A batch to rank with the app's own settings store (an INI file, as on the device) holding the
// interests.
struct RankingInput
{
    QTemporaryDir folder;
    QSettingsStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    TestClock clock;
    QList<FeedItem> items;
    FeedAudience audience;

    RankingInput(int count, bool videos)
    {
        storeInterests(settings, count / 5);
        items = makeItems(count, videos, clock.nowMs());
        audience.currentUserUid = rider;
        for (int i = 0; i < 50; ++i)
            audience.followingUids.insert(QStringLiteral("author-%1").arg(i * 2));
    }

    RankedItems rank(FeedRanking &ranking, bool videos) const
    {
        return videos ? ranking.videos(items, audience) : ranking.posts(items, audience);
    }
};

// The first read after a load. With `copies`, the ranked items are copied into a list of their own,
// as every read did before the ranking returned positions into the loaded list: the difference is
// what those copies cost.
void rankBatch(benchmark::State &state, bool videos, bool copies = false)
{
    const int count = static_cast<int>(state.range(0));
    RankingInput input(count, videos);
    FeedRanking ranking(input.settings, input.clock, seededUniformSource(3));
    // One ranking before the timed ones: the app's ranking keeps its working arrays from load to load,
    // and the first pass of a fresh one pays for touching them (rankVideosFresh), which would weigh
    // on a figure of a few timed passes however many ran.
    benchmark::DoNotOptimize(input.rank(ranking, videos).size());
    for (auto _ : state) {
        ranking.reset();
        const RankedItems ranked = input.rank(ranking, videos);
        if (copies) {
            const QList<FeedItem> copied = ranked.toList();
            benchmark::DoNotOptimize(copied.size());
        }
        benchmark::DoNotOptimize(ranked.size());
    }
    state.SetComplexityN(count);
}

// The first read of a ranking made afresh, as after the app starts: its working arrays are allocated
// and touched for the first time.
void rankVideosFresh(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    RankingInput input(count, true);
    for (auto _ : state) {
        FeedRanking ranking(input.settings, input.clock, seededUniformSource(3));
        benchmark::DoNotOptimize(input.rank(ranking, true).size());
    }
    state.SetComplexityN(count);
}

// The first ranking of a process, as after the app starts: every array of the pass comes fresh from
// the system, page by page. Only the first ranking of a process is one, so each size is timed once,
// alone in its process (--benchmark_filter=rankVideosFirst/100000/, as docs/performance.md says);
// the pages the pass faulted in are counted beside the time.
void rankVideosFirst(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    RankingInput input(count, true);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        FeedRanking ranking(input.settings, input.clock, seededUniformSource(3));
        benchmark::DoNotOptimize(input.rank(ranking, true).size());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    state.counters["pageFaults"] = double(after.ru_minflt - before.ru_minflt);
}

// A read of a list whose items are all placed already: what every redraw of the feed costs.
void readPlaced(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    InMemorySettings settings;
    TestClock clock;
    const QList<FeedItem> items = makeItems(count, true, clock.nowMs());
    FeedAudience audience;
    audience.currentUserUid = rider;
    FeedRanking ranking(settings, clock, seededUniformSource(3));
    ranking.videos(items, audience);
    for (auto _ : state) {
        const RankedItems shown = ranking.videos(items, audience);
        benchmark::DoNotOptimize(shown.size());
    }
    state.SetComplexityN(count);
}

// The author spreading alone, on precomputed scores.
void spreadAuthors(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    struct Element
    {
        QString author;
        double score;
        bool discovery;
    };
    std::mt19937_64 random(5);
    QList<Element> elements;
    for (int i = 0; i < count; ++i)
        elements.append({QStringLiteral("author-%1").arg(random() % std::max(1, count / 5)),
                         static_cast<double>(random() % 1000) / 1000.0, random() % 4 == 0});
    for (auto _ : state) {
        const QList<Element> ordered = FeedDiversity::order(
            elements, [](const Element &e) { return e.author; }, [](const Element &e) { return e.score; },
            [](const Element &e) { return e.discovery; });
        benchmark::DoNotOptimize(ordered.size());
    }
    state.SetComplexityN(count);
}

void rankVideos(benchmark::State &state)
{
    rankBatch(state, true);
}

void rankPosts(benchmark::State &state)
{
    rankBatch(state, false);
}

void rankVideosAndCopy(benchmark::State &state)
{
    rankBatch(state, true, true);
}

} // namespace

// Goal: 10,000 items within 10 ms, and 100,000 within 12 times that.
BENCHMARK(rankVideos)->Arg(30)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(rankPosts)->Arg(30)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(rankVideosAndCopy)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(rankVideosFresh)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(rankVideosFirst)->Arg(10'000)->Arg(100'000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(spreadAuthors)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(readPlaced)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
