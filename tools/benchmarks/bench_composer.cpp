// The composer's two heavy operations against the command-line tools that do the same work:
// - the editor's rendering of a 60 s 1080p30 clip (range 5 s to 55 s, speed 1.5, the warm filter)
//   against `ffmpeg` running the same filter chains with the same x264 preset, quality and threads,
//   reported as frames per second of the result. The rendering scales the kept range's time, so
//   every source frame stays (1,500 frames, 45 per second of the result); the command line is told
//   to keep every frame too (`-fps_mode passthrough`) instead of dropping to the source's 30;
// - the downscale of a 4032 × 3024 photo to 1600 on its longer side at quality 85 against
//   `vipsthumbnail` (libvips-tools) on the same photo, and the same photo taken the way the composer
//   takes a picked picture (the photo picker reads and decodes it whole on a worker, then it is
//   scaled and encoded there). Ours run warm in this process; the like-for-like reference is what
//   each further photo costs `vipsthumbnail` in one process (ten photos against one), and its whole
//   process for one photo is measured beside it.
// docs/performance.md quotes the ratios, which the program prints at its end beside their goals (the editor
// at least 0.9 times the command line's frames per second, the downscale at most 1.5 times
// vipsthumbnail's time). A tool that is not installed is named and its comparison skipped; without
// ffmpeg there is no clip, and the editor's measurement is skipped too.

#include "drafts/ComposerFolders.h"
#include "video/MovieTranscoder.h"
#include "video/VideoEditor.h"

#include "images/JpegDownscale.h"
#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

const VideoEditor::Edit benchEdit{5.0, 55.0, 1.5, VideoFilter::warm};
constexpr double benchSourceSeconds = 60;
constexpr int benchFrameRate = 30;

// Seconds per run of each measurement that ran to its end, for the ratios.
std::optional<double> editorSeconds;
std::optional<double> cliSeconds;
std::optional<double> downscaleSeconds;
std::optional<double> pickedSeconds;
std::optional<double> vipsSeconds;
std::optional<double> vipsTenSeconds;
constexpr int vipsBatch = 10;

bool hasTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Times each run of the benchmark's loop and keeps the mean in `seconds`.
class RunTimer
{
public:
    explicit RunTimer(std::optional<double> &seconds) : m_seconds(seconds) {}
    void start() { m_timer.start(); }
    void stop()
    {
        m_total += m_timer.nsecsElapsed() / 1e9;
        ++m_runs;
    }
    ~RunTimer()
    {
        if (m_runs > 0)
            m_seconds = m_total / m_runs;
    }

private:
    std::optional<double> &m_seconds;
    QElapsedTimer m_timer;
    double m_total = 0;
    int m_runs = 0;
};

QTemporaryDir &benchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString benchClip()
{
    const QString path = QDir(benchFolder().path()).filePath(QStringLiteral("ride-1080p.mp4"));
    if (!QFileInfo::exists(path)) {
        const QString seconds = QString::number(benchSourceSeconds);
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(benchFrameRate).arg(seconds),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + seconds, QStringLiteral("-c:v"),
                 QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 path});
    }
    return path;
}

QString benchPhoto()
{
    const QString path = QDir(benchFolder().path()).filePath(QStringLiteral("photo-4032x3024.jpg"));
    if (!QFileInfo::exists(path)) {
        QImage photo(4032, 3024, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 3024);
        sky.setColorAt(0, QColor(0x5b, 0x8f, 0xd1));
        sky.setColorAt(1, QColor(0xf1, 0xc7, 0x8a));
        painter.fillRect(photo.rect(), sky);
        for (int i = 0; i < 400; ++i)
            painter.fillRect(QRect((i * 997) % 4032, 1800 + (i * 613) % 1200, 60, 40), QColor::fromHsv(i % 360, 160, 180));
        painter.end();
        photo.save(path, "JPEG", 92);
    }
    return path;
}

// The rendering, or nothing when it failed. Waited for with QCoro::waitFor, whose event loop sleeps
// between events (awaitTask polls and would take a core from the work measured); waitFor never
// returns from a task that throws, so the failure ends here.
QCoro::Task<std::optional<QString>> benchRendering(QString clip)
{
    try {
        co_return co_await VideoEditor::exportMovie(clip, benchEdit);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> benchPickedJpeg(QUrl photo)
{
    std::function<std::optional<QByteArray>(const QImage &)> scale = [](const QImage &picked) {
        return downscaledJPEG(picked, JpegDownscale{1600, 85});
    };
    // As the composer asks: only the scaled copy is kept.
    PhotoLimits limits;
    limits.keptLongSide = 1600;
    try {
        co_return co_await PhotoPicker::current().load(photo, limits, std::move(scale));
    } catch (const PickedPhotoError &) {
        co_return std::nullopt;
    }
}

// Frames of the rendering's result, for the frames-per-second counter: every frame of the kept range.
double benchOutputFrames()
{
    return (benchEdit.end - benchEdit.start) * benchFrameRate;
}

void BM_EditorExport(benchmark::State &state)
{
    if (!hasTool("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed: it makes the 1080p test clip, so nothing is measured");
        return;
    }
    const QString clip = benchClip();
    TestPlatform::install();
    ComposerFolders::current().temporary = benchFolder().path();
    RunTimer timer(editorSeconds);
    for (auto _ : state) {
        timer.start();
        const std::optional<QString> rendered = QCoro::waitFor(benchRendering(clip));
        if (!rendered) {
            state.SkipWithError("the editor's rendering failed");
            break;
        }
        timer.stop();
        QFile::remove(*rendered);
    }
    state.counters["fps"] = benchmark::Counter(benchOutputFrames(), benchmark::Counter::kIsIterationInvariantRate);
    Platform::uninstall();
}

void BM_FfmpegCommandLineExport(benchmark::State &state)
{
    if (!hasTool("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed: no comparison");
        return;
    }
    const QString clip = benchClip();
    const double duration = probeMovie(clip).durationSeconds;
    const QString graph = QStringLiteral("[0:v]%1,format=yuv420p[v];[0:a]%2,aformat=sample_fmts=fltp[a]")
                              .arg(VideoEditor::videoChain(benchEdit, duration), VideoEditor::audioChain(benchEdit, duration));
    const QString output = QDir(benchFolder().path()).filePath(QStringLiteral("cli.mp4"));
    RunTimer timer(cliSeconds);
    for (auto _ : state) {
        timer.start();
        const bool ran = runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip,
                 QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"), QStringLiteral("[v]"),
                 QStringLiteral("-map"), QStringLiteral("[a]"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-crf"), QStringLiteral("20"),
                 QStringLiteral("-threads"), QStringLiteral("0"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                 output});
        if (ran)
            timer.stop();
        QFile::remove(output);
        if (!ran) {
            state.SkipWithError("the ffmpeg command line failed");
            break;
        }
    }
    state.counters["fps"] = benchmark::Counter(benchOutputFrames(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_JpegDownscale(benchmark::State &state)
{
    const QString photo = benchPhoto();
    RunTimer timer(downscaleSeconds);
    for (auto _ : state) {
        timer.start();
        QFile file(photo);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(downscaledJPEG(file, JpegDownscale{1600, 85}));
        timer.stop();
    }
}

void BM_PickedPhotoToJpeg(benchmark::State &state)
{
    const QUrl photo = QUrl::fromLocalFile(benchPhoto());
    TestPlatform::install();
    RunTimer timer(pickedSeconds);
    for (auto _ : state) {
        timer.start();
        const std::optional<QByteArray> jpeg = QCoro::waitFor(benchPickedJpeg(photo));
        if (!jpeg) {
            state.SkipWithError("the picked photo could not be loaded");
            break;
        }
        timer.stop();
    }
    Platform::uninstall();
}

void BM_Vipsthumbnail(benchmark::State &state)
{
    if (!hasTool("vipsthumbnail")) {
        state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools): no comparison");
        return;
    }
    const QString photo = benchPhoto();
    const QString output = QDir(benchFolder().path()).filePath(QStringLiteral("vips.jpg"));
    RunTimer timer(vipsSeconds);
    for (auto _ : state) {
        timer.start();
        const bool ran = runTool(QStringLiteral("vipsthumbnail"),
                                 {photo, QStringLiteral("--size"), QStringLiteral("1600"), QStringLiteral("-o"),
                                  output + QStringLiteral("[Q=85,strip]")});
        if (ran)
            timer.stop();
        if (!ran) {
            state.SkipWithError("vipsthumbnail failed");
            break;
        }
    }
}

// One vipsthumbnail process for ten copies of the photo: with the single photo's process, what each
// further photo costs once the tool has started.
void BM_VipsthumbnailTenPhotos(benchmark::State &state)
{
    if (!hasTool("vipsthumbnail")) {
        state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools): no comparison");
        return;
    }
    const QString photo = benchPhoto();
    QStringList arguments;
    for (int i = 0; i < vipsBatch; ++i) {
        const QString copy = QDir(benchFolder().path()).filePath(QStringLiteral("photo-%1.jpg").arg(i));
        QFile::copy(photo, copy);
        arguments.append(copy);
    }
    arguments += {QStringLiteral("--size"), QStringLiteral("1600"), QStringLiteral("-o"), QStringLiteral("%s-vips.jpg[Q=85,strip]")};
    RunTimer timer(vipsTenSeconds);
    for (auto _ : state) {
        timer.start();
        if (!runTool(QStringLiteral("vipsthumbnail"), arguments)) {
            state.SkipWithError("vipsthumbnail failed");
            break;
        }
        timer.stop();
    }
}

BENCHMARK(BM_EditorExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FfmpegCommandLineExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_JpegDownscale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickedPhotoToJpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_VipsthumbnailTenPhotos)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One line per comparison: the ratio and its goal, or why it is missing.
void printRatio(const char *what, const std::optional<double> &ours, const std::optional<double> &theirs,
                bool framesPerSecond, double goal)
{
    if (!ours || !theirs) {
        std::printf("%s: not compared (a measurement is missing; see above)\n", what);
        return;
    }
    // Frames per second go inversely with the time of a run of the same frames.
    const double ratio = framesPerSecond ? *theirs / *ours : *ours / *theirs;
    const bool met = framesPerSecond ? ratio >= goal : ratio <= goal;
    std::printf("%s: %.2f (goal %s %.1f: %s)\n", what, ratio, framesPerSecond ? ">=" : "<=", goal,
                met ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    // The photo is drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::optional<double> vipsEach;
    if (vipsSeconds && vipsTenSeconds)
        vipsEach = (*vipsTenSeconds - *vipsSeconds) / (vipsBatch - 1);
    if (vipsEach)
        std::printf("vipsthumbnail: %.1f ms a further photo in one process, %.1f ms a whole process for one\n",
                    *vipsEach * 1000, *vipsSeconds * 1000);
    printRatio("editor / ffmpeg command line, frames per second", editorSeconds, cliSeconds, true, 0.9);
    printRatio("downscaledJPEG / vipsthumbnail's further photo, time", downscaleSeconds, vipsEach, false, 1.5);
    printRatio("picked photo to JPEG / vipsthumbnail's further photo, time", pickedSeconds, vipsEach, false, 1.5);
    printRatio("downscaledJPEG / a whole vipsthumbnail process (its start included), time", downscaleSeconds,
               vipsSeconds, false, 1.5);
    return 0;
}
