/*
 * Command-line front end of the replay: it checks the options, loads both recordings and hands
 * them to replayDetector(). The replay's lines go to standard output and complaints to standard
 * error. The exit code is 0 after a replay, 1 when a recording cannot be read and 2 for missing or
 * bad options.
 */
#include "DetectorReplay.h"

#include "sensors/RecordingFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cmath>

// Replays a recorded motion file and a recorded track through the fall and ride detector and
// prints what it decides each second.
//   replay-detector --motion FILE --location FILE [--learned-average M/S]
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Replays recorded sensor files through the fall and ride detector."));
    parser.addHelpOption();
    const QCommandLineOption motionOption(QStringLiteral("motion"), QStringLiteral("Recorded motion samples."),
                                          QStringLiteral("file"));
    const QCommandLineOption locationOption(QStringLiteral("location"), QStringLiteral("Recorded track of fixes."),
                                            QStringLiteral("file"));
    const QCommandLineOption learnedOption(QStringLiteral("learned-average"),
                                           QStringLiteral("The rider's learned average speed in m/s (0: none)."),
                                           QStringLiteral("m/s"), QStringLiteral("0"));
    parser.addOptions({motionOption, locationOption, learnedOption});
    // process() ends the program itself for --help and for unknown options, so the code below sees
    // only options that were declared above.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(motionOption) || !parser.isSet(locationOption)) {
        err << "Give a --motion and a --location file.\n";
        return 2;
    }
    bool numeric = false;
    const double learnedAverage = parser.value(learnedOption).toDouble(&numeric);
    if (!numeric || !std::isfinite(learnedAverage)) {
        err << "--learned-average needs a number.\n";
        return 2;
    }

    MotionRecording motion;
    LocationTrack track;
    // Set to each path just before it is loaded, so the handler can name the recording that
    // failed, as in "ride.txt:12: reason".
    QString reading;
    try {
        reading = parser.value(motionOption);
        motion = MotionRecording::load(reading);
        reading = parser.value(locationOption);
        track = LocationTrack::load(reading);
    } catch (const RecordingFormatError &error) {
        err << reading << ":" << error.line() << ": " << error.reason() << '\n';
        return 1;
    }

    replayDetector(motion, track, learnedAverage, out);
    return 0;
}
