// Time from start to the first frame of the app, beside a minimal Qt Quick application, measured
// alternately so that both meet the same load on the machine. Each start gets a fresh data folder and
// runs offscreen; a program reports its first frame by printing "first frame" (the app's
// --report-first-frame option). Prints the median of each and their ratio.
//
//   bench_startup [runs]      (default 15)

#include <QCoreApplication>
#include <QElapsedTimer>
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
    return 0;
}
