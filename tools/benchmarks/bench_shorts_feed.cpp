// A feed of many shorts against a feed of one: a rider publishes the shorts through the app's own
// upload path to the embedded video host (movies of 1 s at a phone's sizes, 720 × 1280 and
// 1080 × 1920 at 30 pictures a second, made with ffmpeg), then the app is started again on that data
// folder with the real media backend, opens the video tab and is swiped through every short, each
// until its video shows a picture. Reported per movie size and feed: the most players alive and
// threads at any moment, both again once it settled on the last short, the process's peak and
// settled memory (resident set), the longest stall of the main thread while the feed opened (from
// the window's first showing to the first short's picture) and while it was swiped, each also less
// the time the main thread waited for a processor that other work on the machine held, and how long
// the page a swipe made active took to show a picture of its short (its video's or its still) and
// its video's first picture, and from the finger's lift until the video's picture moves. Each feed runs in a process of its own, so that one's memory is not the
// other's. Goals: at most 3 players; memory with 30 shorts within 100 MB of memory with 1 at
// 1080 × 1920; no stall over 100 ms; the picture moving within 300 ms of the lift at 1080 × 1920.
// The stalls while swiping are taken per swipe (from its drag to its landing page's moving picture),
// and reported as the median and the longest of those. Players are counted twice: those the screens
// hold, and with them those whose thread still tears their decoder down. Run it on a folder on disk
// (TMPDIR), not on tmpfs, as a phone's storage is; `--busy N` keeps N threads of this program
// spinning while the feed is watched, as a busy phone would (4× the processors shows what a crowded machine
// does). A child that crashes says "CRASH" and ends the run; the QML warnings each watch met are
// counted in its row and printed. `--seconds N` makes the shorts N seconds long with sound, as a phone
// films them (what a player holds grows with the sound and the length).
//
//   bench_shorts_feed [--busy N] [--seconds N] [shorts] [WIDTHxHEIGHT ...]
//       (default 30 shorts of 1 s without sound, 720x1280 1080x1920; always beside 1)
//
// The same program is the child: `--publish <folder> <count> <movie>` and `--watch <folder> <count>`.
// Run alone, `--publish` says the longest main-thread stall while it published (a movie of 1 GB shows
// what the end of a publish costs the main thread).

#include "JourneyApp.h"
#include "PublishedShorts.h"

#include "media/PlayerMemory.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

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

// The median and the longest of a run's times.
struct Spread
{
    double medianMs = 0;
    double longestMs = 0;
};

Spread spreadOf(QList<double> times)
{
    if (times.isEmpty())
        return {};
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.last()};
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

    // `look` runs at every beat from now on.
    void lookAtEachBeat(std::function<void()> look) { m_look = std::move(look); }
    // Starts a new phase: its longest stalls are counted afresh.
    Stall takeLongestStall() { return std::exchange(m_longest, Stall()); }
    int mostPlayers() const { return m_players; }
    int mostPlayersWithThoseEnding() const { return m_playersEnding; }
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
        m_playersEnding = std::max(m_playersEnding, publishedshorts::mostPlayersWithThoseEnding());
        if (m_look)
            m_look();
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
    int m_playersEnding = 0;
    int m_threads = 0;
    int m_playerThreads = 0;
    std::function<void()> m_look;
};

// Publishes `count` shorts of `movie`; prints the longest main-thread stall from the first upload's
// start to the last short's processing (a large movie shows what the end of a publish costs).
int publish(const QString &folder, int count, const QString &movie)
{
    JourneyApp app(realMedia(folder));
    app.setClockStep(10);
    if (!app.start() || !app.signUp(QStringLiteral("bench@example.com"), QStringLiteral("Bench"))) {
        std::fprintf(stderr, "publishing failed: %s\n", qPrintable(app.failure()));
        return 1;
    }
    Heartbeat heartbeat(app);
    if (!publishedshorts::publish(app, movie, count)) {
        std::fprintf(stderr, "publishing failed: %s\n", qPrintable(app.failure()));
        return 1;
    }
    const Heartbeat::Stall stall = heartbeat.takeLongestStall();
    std::printf("RESULT publishing: longest stall %.0f ms, %.0f ms less waiting for a processor\n", stall.wallMs,
                stall.ownMs);
    std::fflush(stdout);
    return 0;
}

// From the moment a swipe makes a page active: how long until the page shows a picture of its short
// (its video's, or its still), and until its video shows its first picture; looked at each beat.
class FirstPictures
{
public:
    // The feed is open on its first short: the pages made active from now on are timed.
    explicit FirstPictures(JourneyApp &app) : m_pager(publishedshorts::Pager::of(app)), m_activeId(m_pager.activeId()) {}

    Spread picture() const { return spreadOf(m_pictureMs); }
    Spread video() const { return spreadOf(m_videoMs); }
    Spread movingAfterLift() const { return spreadOf(m_movingMs); }
    // The latest swipe's landing page has not yet shown a moving picture.
    bool awaitsMovement() const { return m_lift.isValid(); }

    // The finger of a swipe that began on the short `from` lifted: from now until the page it lands
    // on shows a second picture of its video (its first may stand ready from before, paused) is the
    // wait for the moving picture. The landing page may become active only after the lift, while
    // the page left behind still plays: its pictures do not count.
    void lifted(const QString &from)
    {
        m_lift.start();
        m_liftedFrom = from;
        const QVideoFrame frame = m_pager.activeId() != from ? m_pager.shownFrame() : QVideoFrame();
        m_stillAtLift = frame.isValid() ? frame.startTime() : noFrame;
    }

    void look()
    {
        const QString id = m_pager.activeId();
        if (id != m_activeId) {
            m_activeId = id;
            m_since.start();
            m_sawPicture = false;
            m_sawVideo = false;
        }
        if (!m_since.isValid())
            return;
        if (!m_sawPicture && m_pager.activePageShowsPicture()) {
            m_sawPicture = true;
            m_pictureMs.append(double(m_since.nsecsElapsed()) / 1e6);
        }
        if (!m_sawVideo && m_pager.activeShortShows()) {
            m_sawVideo = true;
            m_videoMs.append(double(m_since.nsecsElapsed()) / 1e6);
        }
        if (m_lift.isValid() && id != m_liftedFrom) {
            const QVideoFrame frame = m_pager.shownFrame();
            if (frame.isValid() && m_stillAtLift == noFrame) {
                m_stillAtLift = frame.startTime();
            } else if (frame.isValid() && frame.startTime() != m_stillAtLift) {
                m_movingMs.append(double(m_lift.nsecsElapsed()) / 1e6);
                m_lift.invalidate();
            }
        }
    }

private:
    static constexpr qint64 noFrame = std::numeric_limits<qint64>::min();

    publishedshorts::Pager m_pager;
    QString m_activeId;
    QElapsedTimer m_since;
    bool m_sawPicture = false;
    bool m_sawVideo = false;
    QList<double> m_pictureMs;
    QList<double> m_videoMs;
    // Since the latest lift, until the picture moved; the short the swipe began on, and the picture
    // the landing page showed at the lift (or the first one it showed after it).
    QElapsedTimer m_lift;
    QString m_liftedFrom;
    qint64 m_stillAtLift = noFrame;
    QList<double> m_movingMs;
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
    FirstPictures firstPictures(app);
    heartbeat.lookAtEachBeat([&firstPictures] { firstPictures.look(); });
    timer.restart();
    // Each swipe's longest stall, from its drag to its landing page's moving picture.
    QList<double> swipeStallMs;
    QList<double> swipeOwnStallMs;
    for (int page = 1; page < count; ++page) {
        const QString from = publishedshorts::Pager::of(app).activeId();
        if (!publishedshorts::swipeUp(app, [&firstPictures, &from] { firstPictures.lifted(from); })
            || !app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeShortShows(); },
                              QStringLiteral("short %1 shows").arg(page + 1), 60'000)
            // A rider watches the short before the next swipe: its picture moves first.
            || !app.waitUntil([&firstPictures] { return !firstPictures.awaitsMovement(); },
                              QStringLiteral("short %1 moves").arg(page + 1), 60'000)) {
            std::fprintf(stderr, "the swipe to short %d failed: %s\n", page + 1, qPrintable(app.failure()));
            return 1;
        }
        const Heartbeat::Stall stall = heartbeat.takeLongestStall();
        swipeStallMs.append(stall.wallMs);
        swipeOwnStallMs.append(stall.ownMs);
    }
    const double swipeMs = double(timer.elapsed());
    const Spread swipeStall = spreadOf(swipeStallMs);
    const Spread swipeOwnStall = spreadOf(swipeOwnStallMs);
    // Settled: the players of the pages left behind have ended.
    timer.restart();
    app.waitUntil([&timer] { return timer.elapsed() > 3'000; }, QStringLiteral("three seconds pass"), 5'000);
    const Spread picture = firstPictures.picture();
    const Spread video = firstPictures.video();
    const Spread moving = firstPictures.movingAfterLift();
    // What the screens said wrong on the way (a build cut short, a delegate not made, a binding
    // that failed), each line on the error channel.
    const QStringList warnings = app.qmlWarnings();
    for (const QString &warning : warnings)
        std::fprintf(stderr, "QML: %s\n", qPrintable(warning));
    std::printf("RESULT %d | %d | %d | %d | %d | %d | %d | %.0f | %.0f | %.0f | %.0f | %.0f / %.0f | %.0f / %.0f "
                "| %.0f / %.0f | %.0f / %.0f | %.0f / %.0f | %.0f | %.0f | %d\n",
                count, heartbeat.mostPlayers(), heartbeat.mostPlayersWithThoseEnding(), publishedshorts::livePlayers(),
                heartbeat.mostThreads(), publishedshorts::threads(), heartbeat.mostPlayerThreads(),
                statusMegabytes("VmHWM"), statusMegabytes("VmRSS"), openStall.wallMs, openStall.ownMs,
                swipeStall.medianMs, swipeStall.longestMs, swipeOwnStall.medianMs, swipeOwnStall.longestMs,
                picture.medianMs, picture.longestMs, video.medianMs, video.longestMs, moving.medianMs, moving.longestMs,
                openMs, swipeMs, int(warnings.size()));
    std::fflush(stdout);
    return 0;
}

// What the feed of many costs over the feed of one, from their RESULT lines: peak and settled MB.
QByteArray memoryOverOne(const QByteArray &one, const QByteArray &many)
{
    constexpr int peakColumn = 7;
    constexpr int settledColumn = 8;
    const QList<QByteArray> first = one.split('|');
    const QList<QByteArray> last = many.split('|');
    if (first.size() <= settledColumn || last.size() <= settledColumn)
        return "memory over one: unknown";
    const auto over = [&](int column) { return last.at(column).trimmed().toDouble() - first.at(column).trimmed().toDouble(); };
    return QStringLiteral("%1 shorts over 1: peak %2 MB, settled %3 MB")
        .arg(QString::fromLatin1(last.first().trimmed()))
        .arg(over(peakColumn), 0, 'f', 0)
        .arg(over(settledColumn), 0, 'f', 0)
        .toLatin1();
}

// Runs this program as a child with `arguments`; its "RESULT" line, or empty when it failed (a crash
// is said on the error channel).
QByteArray runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool finished = child.waitForFinished(20 * 60'000);
    if (finished && child.exitStatus() == QProcess::CrashExit)
        std::fprintf(stderr, "CRASH: %s %s\n", qPrintable(arguments.first()), qPrintable(child.errorString()));
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RESULT "))
            return line.mid(7);
    }
    return "published";
}

// Threads that keep processors busy while it lives.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                volatile quint64 spun = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spun = spun + 1;
            });
        }
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

int orchestrate(int many, const QList<QSize> &sizes, int busy, int seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "the ffmpeg command is not installed: no movie to publish\n");
        return 1;
    }
    QTemporaryDir work;
    QStringList movies;
    for (const QSize size : sizes) {
        QString error;
        const QString path = work.filePath(QStringLiteral("lap-%1x%2.mp4").arg(size.width()).arg(size.height()));
        movies.append(seconds > 0 ? publishedshorts::makeMovieWithSound(ffmpeg, path, &error, size, seconds)
                                  : publishedshorts::makeMovie(ffmpeg, path, &error, size, 30));
        if (movies.last().isEmpty()) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("| movie | shorts | players most | with those ending most | players settled | threads most | threads settled "
                "| player threads most | peak MB | settled MB | longest stall opening ms | less waiting for a processor "
                "| longest stall of a swipe ms (median / longest) | less waiting for a processor (median / longest) "
                "| first picture after a swipe ms (median / longest) "
                "| video's first picture after a swipe ms (median / longest) "
                "| moving picture after the finger lifts ms (median / longest) | opening ms | swiping ms "
                "| QML warnings |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSize size = sizes.at(i);
        const QString &movie = movies.at(i);
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QList<QByteArray> results;
        for (const int count : {1, many}) {
            const QString folder = work.filePath(QStringLiteral("data-%1-%2").arg(name).arg(count));
            QDir().mkpath(folder);
            const QString shorts = QString::number(count);
            if (runChild({QStringLiteral("--publish"), folder, shorts, movie}).isEmpty()) {
                std::fprintf(stderr, "publishing %d shorts of %s failed\n", count, qPrintable(name));
                return 1;
            }
            // The load spins while the feed is watched, not while it is made and published.
            const auto watched = [&] {
                const BusyThreads load(busy);
                return runChild({QStringLiteral("--watch"), folder, shorts});
            };
            const QByteArray result = watched();
            if (result.isEmpty()) {
                std::fprintf(stderr, "watching %d shorts of %s failed\n", count, qPrintable(name));
                return 1;
            }
            std::printf("| %s | %s |\n", qPrintable(name), result.constData());
            std::fflush(stdout);
            results.append(result);
        }
        std::printf("\n%s: %s\n\n", qPrintable(name), memoryOverOne(results.first(), results.last()).constData());
    }
    return 0;
}

// "720x1280" as a size; invalid when it is not one.
QSize parseSize(const QString &text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size = sides.size() == 2 ? QSize(sides.at(0).toInt(&wide), sides.at(1).toInt(&high)) : QSize();
    return wide && high && !size.isEmpty() ? size : QSize();
}

} // namespace

int main(int argc, char **argv)
{
    // As the app does first; the children start from here too.
    PlayerMemory::startWithHugePages(argv);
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
    int many = 30;
    int busy = 0;
    int seconds = 0;
    QList<QSize> sizes;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QSize size = parseSize(argument);
        if (argument == QLatin1String("--busy") && i + 1 < arguments.size())
            busy = std::max(0, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--seconds") && i + 1 < arguments.size())
            seconds = std::max(0, arguments.at(++i).toInt());
        else if (size.isValid())
            sizes.append(size);
        else
            many = std::max(2, argument.toInt());
    }
    if (sizes.isEmpty())
        sizes = {QSize(720, 1280), QSize(1080, 1920)};
    return orchestrate(many, sizes, busy, seconds);
}
