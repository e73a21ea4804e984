#include "AppPlatform.h"
#include "AppStart.h"
#include "ComposerStart.h"
#include "RecordedRides.h"
#include "WebCache.h"
#include "localserver/LocalLinkConsole.h"

#include "help/HelpPage.h"
#include "routing/AppDelegate.h"

#include "backend/local/DataFolder.h"
#include "backend/local/LocalDocumentServer.h"
#include "core/FirstFrameGate.h"
#include "core/PendingWork.h"
#include "core/TerminationSignals.h"
#include "core/WorkerPool.h"
#include "device/SystemDeviceLocale.h"
#include "media/MediaBackend.h"
#include "media/PlayerMemory.h"
#include "sensors/AudioSession.h"
#include "sensors/RecordingFormat.h"
#include "text/FeatureText.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The named pipe in the data folder that takes mail links from outside a terminal.
const QString mailLinksPipe = QStringLiteral("mail-links");

// Tells the person at the terminal where the app keeps its data and where its mails appear, and
// `linkPipe` (when listened to) for links from elsewhere.
void announceStart(const QString &dataDir, const AppPlatform &appPlatform, const QString &linkPipe)
{
    const QString folder = QDir::toNativeSeparators(QDir(dataDir).absolutePath());
    QString line = featureText(
        QStringLiteral("Quillmere: lokales Backend bereit. Daten in %1, Mails in %2 und hier im Terminal; füge "
                       "den Link einer Mail hier ein, um ihn zu öffnen."),
        QStringLiteral("Quillmere: embedded local backend ready. Data in %1, mails in %2 and here in the terminal; "
                       "paste a mail's link here to open it."))
                       .arg(folder, QDir::toNativeSeparators(QDir(dataDir).absoluteFilePath(QStringLiteral("mail"))));
    if (!linkPipe.isEmpty())
        line += featureText(QStringLiteral(" Ohne Terminal: scripts/open-link LINK (schreibt in %1)."),
                            QStringLiteral(" Without a terminal: scripts/open-link LINK (writes into %1)."))
                    .arg(QDir::toNativeSeparators(linkPipe));
    if (appPlatform.documents)
        line += featureText(QStringLiteral(" Rechtstexte: %1"), QStringLiteral(" Legal documents: %1"))
                    .arg(HelpPage::defaultLegalRoot());
    announceLocalMail(line);
}

// Once the window has shown its first frame, the work held back for it starts; with `report`,
// the app prints "first frame" and ends instead.
void afterFirstFrame(QQmlApplicationEngine &engine, bool report)
{
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return;
    // From the render thread where there is one: the context queues the call to this thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { FirstFrameGate::app().open(); }, Qt::SingleShotConnection);
    if (!report)
        return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::puts("first frame");
            std::fflush(stdout);
            QGuiApplication::exit(0);
        },
        Qt::SingleShotConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread: this may start the program again.
    PlayerMemory::startWithHugePages(argv);
    // Before the first player exists: Qt chooses its media backend once, and the allocator's
    // settings hold for the threads started from here on.
    PlayerMemory::returnFreedBuffers();
    MediaBackend::chooseDefault();
    QGuiApplication app(argc, argv);
    keepQtsPoolToOneThread();
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillmere on the embedded local backend"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the app's data in <dir> instead of the user's data folder."),
                                     QStringLiteral("dir"));
    parser.addOption(dataDirOption);
    QCommandLineOption trackOption(QStringLiteral("replay-track"),
                                   QStringLiteral("Ride the recorded track <file> (offset_s, latitude, longitude, accuracy_m, "
                                                  "speed_mps) whenever a ride runs, instead of the position sensor."),
                                   QStringLiteral("file"));
    QCommandLineOption motionOption(QStringLiteral("replay-motion"),
                                    QStringLiteral("Feed the recorded motion <file> (uptime_s, kind, x, y, z[, gravity]) to "
                                                   "every ride, instead of the motion sensors."),
                                    QStringLiteral("file"));
    parser.addOption(trackOption);
    parser.addOption(motionOption);
    QCommandLineOption firstFrameOption(QStringLiteral("report-first-frame"),
                                        QStringLiteral("Print \"first frame\" once the window has shown its first frame, "
                                                       "and end (for start-up measurements)."));
    parser.addOption(firstFrameOption);
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A shared link to open, as if the system handed it over."),
                                 QStringLiteral("[link]"));
    parser.process(app);

    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty())
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Held until the app ends: a second app on the same folder is told so instead of failing later.
    std::unique_ptr<DataFolder> dataFolder;
    try {
        dataFolder = DataFolder::open(dataDir, SystemDeviceLocale().isGerman());
    } catch (const DataFolderError &error) {
        qCritical("%s", error.what());
        return 1;
    }

    // Asked to end (kill, ctrl+C, the terminal closed) from here on, the app ends as when its window
    // closes, so that the data folder's lock and the store are closed in order; a request that comes
    // while it starts is taken up when the start is done.
    TerminationSignals endRequests;
    AppPlatform appPlatform;
    try {
        appPlatform = makeAppPlatform(dataDir, QGuiApplication::applicationVersion(),
                                      SensorRecording{parser.value(trackOption), parser.value(motionOption)});
    } catch (const RecordingFormatError &error) {
        qCritical("Cannot read the sensor recording: %s", error.what());
        return 1;
    } catch (const std::exception &error) {
        qCritical("Cannot open the app's data in %s: %s", qPrintable(dataDir), error.what());
        return 1;
    }
    Platform::install(std::move(appPlatform.platform));
    Platform &platform = Platform::current();
    prepareAppServices(dataDir);

    // Sound plays as a film's does, through the silent switch; the session is ours from the start.
    // Neither step may stop the start when the system refuses it.
    platform.audioSession().setPlaybackCategory(AudioSession::Mode::MoviePlayback, false);
    platform.audioSession().activate();
    const bool backendConfigured = platform.backend().configured;

    const QStringList links = parser.positionalArguments();
    WebCacheFactory webCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             + QStringLiteral("/WebCache"));

    int exitCode = 1;
    {
        // A link of a local mail pasted into this terminal, or written into the data folder's pipe
        // (scripts/open-link), does what opening the mail's link would.
        std::unique_ptr<LocalLinkConsole> mailLinks = makeMailLinks(appPlatform);
        mailLinks->listen();
        endOnRequest(endRequests, *mailLinks);
        const QString linkPipe = QDir(dataDir).absoluteFilePath(mailLinksPipe);
        announceStart(dataDir, appPlatform, mailLinks->listenToPipe(linkPipe) ? linkPipe : QString());

        // Receives the platform's push and application events for the whole process; activation
        // reaches it through the application's state.
        AppDelegate appDelegate;
        appDelegate.didFinishLaunching();
        presentLocalPushes(*appPlatform.pushes, appDelegate);
        replayRecordingDuringRides(appPlatform, &appDelegate);
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, &appDelegate,
                         [&appDelegate](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 appDelegate.didBecomeActive();
                         });

        QQmlApplicationEngine engine;
        engine.setNetworkAccessManagerFactory(&webCache);
        // Qt 6.4 does not look for modules' QML files under this prefix by itself.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.setInitialProperties({{QStringLiteral("backendConfigured"), backendConfigured},
                                     {QStringLiteral("openedUrl"), links.isEmpty() ? QUrl() : QUrl(links.first())}});
        // The window's type (with the root view and what it names) is loaded on Qt's loader thread
        // while the event loop runs, and the window made from the loaded type: a synchronous load
        // would hold the UI thread until that thread, which a busy phone may not run, had loaded it.
        const QUrl windowFile(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/AppWindow.qml"));
        QQmlComponent windowType(&engine, windowFile, QQmlComponent::Asynchronous);
        const auto showWindow = [&] {
            engine.load(windowFile);
            afterFirstFrame(engine, parser.isSet(firstFrameOption));
            return !engine.rootObjects().isEmpty();
        };
        // Asked to end while it started: it ends without showing the window.
        if (endRequests.hasArrived()) {
            exitCode = 0;
        } else if (!windowType.isLoading()) {
            if (showWindow())
                exitCode = QGuiApplication::exec();
        } else {
            QObject::connect(
                &windowType, &QQmlComponent::statusChanged, &app,
                [&](QQmlComponent::Status) {
                    if (!showWindow())
                        QGuiApplication::exit(1);
                },
                Qt::SingleShotConnection);
            exitCode = QGuiApplication::exec();
        }
        stopPresentingPushes(*appPlatform.pushes);
    }
    stopComposer();
    // What the screens started on the thread pool (a picture decoded, a movie's still picture made)
    // hands its result back through the event queue: it ends while the platform it reads is there.
    finishPendingWork();
    // The host's work and the waiting pushes read the platform's database: they stop first.
    appPlatform.videoHost.reset();
    appPlatform.pushes.reset();
    // The device's last position is written before the clock its keeper uses goes.
    appPlatform.keptPosition.reset();
    Platform::uninstall();
    waitUntilPooledThreadsLeft();
    return exitCode;
}
