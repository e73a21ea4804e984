// A feed of many shorts against a feed of one: a rider publishes the shorts through the app's own
// upload path to the embedded video host (movies of 1 s made with ffmpeg), then the app is started
// again on that data folder with the real media backend, opens the video tab and is swiped through
// every short, each until it shows a picture. Reported per feed: the most players alive and threads
// at any moment, both again once it settled on the last short, the process's peak and settled
// memory (resident set), and the longest stall of the main thread while the feed opened (from the
// window's first showing to the first short's picture) and while it was swiped, each also less the
// time the main thread waited for a processor that other work on the machine held. Each feed runs in
// a process of its own, so that one's memory is not the other's. Goals: at most 3 players; memory
// with 30 shorts within 60 MB of memory with 1; no stall over 100 ms.
//
//   bench_shorts_feed [shorts]      (default 30; always beside 1)
//
// The same program is the child: `--publish <folder> <count>` and `--watch <folder> <count>`.

#include "JourneyApp.h"
#include "PublishedShorts.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

JourneyApp::Options realMedia(const QString &dataDir)
{
    JourneyApp::Options options;
    options.dataDir = dataDir;
    options.realVideoPlayers = true;
    return options;
}

int publish(const QString &folder, int count, const QString &movie)
{
    JourneyApp app(realMedia(folder));
    app.setClockStep(10);
    if (!app.start() || !app.signUp(QStringLiteral("bench@example.com"), QStringLiteral("Bench"))
        || !publishedshorts::publish(app, movie, count)) {
        std::fprintf(stderr, "publishing failed: %s\n", qPrintable(app.failure()));
        return 1;
    }
    return 0;
}

// The nanoseconds the calling thread has spent runnable but waiting for a processor (the second
// field of its schedstat); 0 where the kernel does not say.
qint64 waitedForProcessorNs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}

// The main thread's beat: the longest time between two beats, from the window's first showing on,
// once as the clock says and once less the time the main thread waited for a processor (on a
// machine that other work keeps busy, a gap the app's own work did not cause); and the most
// players alive at any moment (counted as they are made) and threads seen at the beats.
class Heartbeat
{
public:
    struct Stall
    {
        double wallMs = 0;
        double ownMs = 0;
    };

    explicit Heartbeat(JourneyApp &app) : m_app(app)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_since.start();
        m_timer.start();
    }

    // Starts a new phase: its longest stalls are counted afresh.
    Stall takeLongestStall() { return std::exchange(m_longest, Stall()); }
    int mostPlayers() const { return m_players; }
    int mostThreads() const { return m_threads; }
    int mostPlayerThreads() const { return m_playerThreads; }

private:
    void beat()
    {
        const double now = double(m_since.nsecsElapsed()) / 1e6;
        const qint64 waited = waitedForProcessorNs();
        if (!m_shown && m_app.window() && m_app.window()->isExposed()) {
            m_shown = true;
        } else if (m_shown) {
            const double gap = now - m_last;
            m_longest.wallMs = std::max(m_longest.wallMs, gap);
            m_longest.ownMs = std::max(m_longest.ownMs, std::max(0.0, gap - double(waited - m_lastWaited) / 1e6));
        }
        m_last = now;
        m_lastWaited = waited;
        m_players = std::max(m_players, publishedshorts::mostLivePlayers());
        // Reading the threads costs a little: every 50th beat.
        if (++m_beats % 50 == 0) {
            m_threads = std::max(m_threads, publishedshorts::threads());
            m_playerThreads = std::max(m_playerThreads, publishedshorts::playerThreads());
        }
    }

    JourneyApp &m_app;
    QTimer m_timer;
    QElapsedTimer m_since;
    bool m_shown = false;
    double m_last = 0;
    qint64 m_lastWaited = 0;
    Stall m_longest;
    int m_beats = 0;
    int m_players = 0;
    int m_threads = 0;
    int m_playerThreads = 0;
};

int watch(const QString &folder, int count)
{
    JourneyApp app(realMedia(folder));
    app.setClockStep(10);
    Heartbeat heartbeat(app);
    QElapsedTimer timer;
    timer.start();
    if (!app.start() || !app.tap(QStringLiteral("forYouTab"))
        || !app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeShortShows(); },
                          QStringLiteral("the first short shows"), 60'000)) {
        std::fprintf(stderr, "the feed did not open: %s\n", qPrintable(app.failure()));
        return 1;
    }
    const double openMs = double(timer.elapsed());
    const Heartbeat::Stall openStall = heartbeat.takeLongestStall();
    timer.restart();
    for (int page = 1; page < count; ++page) {
        if (!publishedshorts::swipeUp(app)
            || !app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeShortShows(); },
                              QStringLiteral("short %1 shows").arg(page + 1), 60'000)) {
            std::fprintf(stderr, "the swipe to short %d failed: %s\n", page + 1, qPrintable(app.failure()));
            return 1;
        }
    }
    const double swipeMs = double(timer.elapsed());
    const Heartbeat::Stall swipeStall = heartbeat.takeLongestStall();
    // Settled: the players of the pages left behind have ended.
    timer.restart();
    app.waitUntil([&timer] { return timer.elapsed() > 3'000; }, QStringLiteral("three seconds pass"), 5'000);
    std::printf("RESULT %d %d %d %d %d %d %.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f\n", count, heartbeat.mostPlayers(),
                publishedshorts::livePlayers(), heartbeat.mostThreads(), publishedshorts::threads(),
                heartbeat.mostPlayerThreads(), statusMegabytes("VmHWM"), statusMegabytes("VmRSS"), openStall.wallMs,
                openStall.ownMs, swipeStall.wallMs, swipeStall.ownMs, openMs, swipeMs);
    std::fflush(stdout);
    return 0;
}

// Runs this program as a child with `arguments`; its "RESULT" line, or empty when it failed.
QByteArray runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(20 * 60'000) || child.exitCode() != 0)
        return {};
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RESULT "))
            return line.mid(7);
    }
    return "published";
}

int orchestrate(int many)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "the ffmpeg command is not installed: no movie to publish\n");
        return 1;
    }
    QTemporaryDir work;
    QString error;
    const QString movie = publishedshorts::makeMovie(ffmpeg, work.filePath(QStringLiteral("lap.mp4")), &error);
    if (movie.isEmpty()) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("| shorts | players most | players settled | threads most | threads settled | player threads most "
                "| peak MB | settled MB | longest stall opening ms | less waiting for a processor | longest stall swiping ms "
                "| less waiting for a processor | opening ms | swiping ms |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const int count : {1, many}) {
        const QString folder = work.filePath(QStringLiteral("data-%1").arg(count));
        QDir().mkpath(folder);
        const QString shorts = QString::number(count);
        if (runChild({QStringLiteral("--publish"), folder, shorts, movie}).isEmpty()) {
            std::fprintf(stderr, "publishing %d shorts failed\n", count);
            return 1;
        }
        const QByteArray result = runChild({QStringLiteral("--watch"), folder, shorts});
        if (result.isEmpty()) {
            std::fprintf(stderr, "watching %d shorts failed\n", count);
            return 1;
        }
        std::printf("| %s |\n", result.split(' ').join(" | ").constData());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Headless, as the tests run; the child inherits it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--publish"))
        return publish(arguments.at(2), arguments.at(3).toInt(), arguments.at(4));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--watch"))
        return watch(arguments.at(2), arguments.at(3).toInt());
    return orchestrate(arguments.size() > 1 ? std::max(2, arguments.at(1).toInt()) : 30);
}
