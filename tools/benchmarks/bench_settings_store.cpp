// What the settings store costs the thread that changes a value (the UI thread, in the app), and how
// many writes of its file a session of the feed makes. A swipe through the shorts changes about ten
// values: the stay and watch signals of the interests, the seen list and the activity totals. The
// file lies on a disk folder (beside the benchmark), not on tmpfs, where a write costs more.

#include "device/QSettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

const QString rider = QStringLiteral("rider");

QString onDisk()
{
    return QDir::currentPath() + QStringLiteral("/bench-settings-XXXXXX");
}

// A rider's settings after some use: interests in `authors` authors and every category, a full seen list.
void fill(Settings &settings, int authors)
{
    for (int i = 0; i < authors; ++i)
        settings.setValue(QStringLiteral("interest_%1_author_author-%2").arg(rider).arg(i), double(i % 200 - 100));
    for (const char *category : {"moped", "eScooter", "eBike", "eMotorcycle"})
        settings.setValue(QStringLiteral("interest_%1_%2").arg(rider, QLatin1String(category)), 12.0);
    QStringList seen;
    for (int i = 0; i < 400; ++i)
        seen.append(QStringLiteral("short-%1").arg(i));
    settings.setValue(QStringLiteral("seen_") + rider, seen.join(QLatin1Char(',')));
}

// The changes of one swipe onto short `n`; `changed` runs after each.
void swipe(Settings &settings, int n, const std::function<void()> &changed)
{
    const QString author = QStringLiteral("interest_%1_author_author-%2").arg(rider).arg(n % 50);
    const QString category = QStringLiteral("interest_%1_moped").arg(rider);
    const auto set = [&](const QString &key, const QVariant &value) {
        settings.setValue(key, value);
        changed();
    };
    set(category, settings.real(category).value_or(0) + 2);
    set(author, settings.real(author).value_or(0) + 3);
    QString seen = settings.text(QStringLiteral("seen_") + rider).value_or(QString());
    seen += QStringLiteral(",short-new-%1").arg(n);
    set(QStringLiteral("seen_") + rider, seen.mid(seen.indexOf(QLatin1Char(',')) + 1));
    set(category, settings.real(category).value_or(0) + 1);
    for (const char *total : {"activity_likes_", "activity_comments_", "activity_followers_"})
        set(QLatin1String(total) + rider, qint64(n));
    set(QStringLiteral("interest_%1_eBike").arg(rider), double(n % 100));
    set(QStringLiteral("like_outbox_") + rider, QStringLiteral("[]"));
}

// One change on the calling thread, with the file written behind it; range(0) authors make the file
// larger (the change after a write copies the values once).
void changeOneValue(benchmark::State &state)
{
    QTemporaryDir folder(onDisk());
    QSettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    fill(settings, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        settings.setValue(QStringLiteral("interest_%1_author_author-%2").arg(rider).arg(n % 50), double(n % 100));
        ++n;
    }
    state.counters["keys"] = double(settings.keys().size());
}

// A session of 30 swipes, one every 300 ms (a quick rider). range(0) = 1 writes the file on the calling
// thread after every change, as the store once did, for comparison.
void swipeSession(benchmark::State &state)
{
    const bool writeEachChange = state.range(0) == 1;
    constexpr int swipes = 30;
    for (auto _ : state) {
        QTemporaryDir folder(onDisk());
        std::atomic<int> writes = 0;
        QSettingsStore::Options options;
        options.beforeWrite = [&writes] { ++writes; };
        QSettingsStore settings(folder.filePath(QStringLiteral("settings.ini")), options);
        fill(settings, 200);
        settings.flush();
        writes = 0;
        qint64 longestNs = 0;
        qint64 totalNs = 0;
        for (int n = 0; n < swipes; ++n) {
            QElapsedTimer timer;
            timer.start();
            swipe(settings, n, [&] {
                if (writeEachChange)
                    settings.flush();
            });
            const qint64 ns = timer.nsecsElapsed();
            longestNs = std::max(longestNs, ns);
            totalNs += ns;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        settings.flush();
        state.counters["writesPerSwipe"] = double(writes) / swipes;
        state.counters["callerMsPerSwipe"] = double(totalNs) / swipes / 1e6;
        state.counters["callerMsLongestSwipe"] = double(longestNs) / 1e6;
    }
}

} // namespace

BENCHMARK(changeOneValue)->Arg(50)->Arg(1'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(swipeSession)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
