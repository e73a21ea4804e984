// Time from start to the first frame of the app, beside a minimal Qt Quick application, measured
// alternately so that both meet the same load on the machine. Each start gets a fresh data folder and
// runs offscreen; a program reports its first frame by printing "first frame" (the app's
// --report-first-frame option). Prints the median of each and their ratio; then, started alternately
// three times each and left running, the memory each holds 5 s after its start (resident set).
//
//   bench_startup [runs]      (default 15)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Milliseconds from starting `program` to its "first frame" line; none when it failed.
std::optional<double> timeToFirstFrame(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    std::optional<double> elapsed;
    while (!elapsed && process.waitForReadyRead(30'000)) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == "first frame") {
                elapsed = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    process.closeReadChannel(QProcess::StandardOutput);
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!elapsed)
        std::fprintf(stderr, "%s never showed a frame:\n%s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return elapsed;
}

// Resident memory in MB of `program`, left running for 5 s after its start; none when it failed.
std::optional<double> residentAfterFiveSeconds(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    std::optional<double> megabytes;
    if (process.waitForStarted() && !process.waitForFinished(5'000)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    megabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            }
        }
    }
    process.kill();
    process.waitForFinished();
    if (!megabytes)
        std::fprintf(stderr, "%s ended before 5 s:\n%s\n", qPrintable(program), process.readAllStandardError().constData());
    return megabytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    const QString appPath = QStringLiteral(QUILLMERE_APP_PATH);
    const QString referencePath = QStringLiteral(QUILLMERE_REFERENCE_PATH);

    // One start of each, unmeasured, so that neither pays for loading the libraries from disk.
    std::vector<double> appTimes;
    std::vector<double> referenceTimes;
    for (int run = -1; run < runs; ++run) {
        QTemporaryDir data;
        const auto appTime = timeToFirstFrame(appPath, {QStringLiteral("--data-dir"), data.path(),
                                                        QStringLiteral("--report-first-frame")});
        const auto referenceTime = timeToFirstFrame(referencePath, {QStringLiteral("--report-first-frame")});
        if (!appTime || !referenceTime)
            return 1;
        if (run < 0)
            continue;
        appTimes.push_back(*appTime);
        referenceTimes.push_back(*referenceTime);
        std::printf("run %2d: app %7.1f ms, minimal Qt Quick application %7.1f ms\n", run + 1, *appTime, *referenceTime);
    }
    const double appMedian = median(appTimes);
    const double referenceMedian = median(referenceTimes);
    std::printf("median time to the first frame over %d runs: app %.1f ms, minimal Qt Quick application %.1f ms, "
                "ratio %.2f (goal: at most 1.5)\n",
                runs, appMedian, referenceMedian, appMedian / referenceMedian);

    std::vector<double> appMemory;
    std::vector<double> referenceMemory;
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir data;
        const auto app = residentAfterFiveSeconds(appPath, {QStringLiteral("--data-dir"), data.path()});
        const auto reference = residentAfterFiveSeconds(referencePath, {});
        if (!app || !reference)
            return 1;
        appMemory.push_back(*app);
        referenceMemory.push_back(*reference);
    }
    std::printf("median resident memory 5 s after the start over 3 runs: app %.1f MB, minimal Qt Quick application "
                "%.1f MB, %+.1f MB (goal: at most +40 MB)\n",
                median(appMemory), median(referenceMemory), median(appMemory) - median(referenceMemory));
    return 0;
}
