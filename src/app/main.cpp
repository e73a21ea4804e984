#include "AppPlatform.h"
#include "RecordedRides.h"
#include "WebCache.h"
#include "localserver/LocalLinkConsole.h"
#include "localserver/LocalSafetyFunctions.h"

#include "push/PushSessionHooks.h"
#include "routing/AppDelegate.h"
#include "session/AuthViewModel.h"
#include "session/SessionHooks.h"

#include "sensors/AudioSession.h"
#include "sensors/RecordingFormat.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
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
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A shared link to open, as if the system handed it over."),
                                 QStringLiteral("[link]"));
    parser.process(app);

    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty())
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(dataDir)) {
        qCritical("Cannot create the data folder %s", qPrintable(dataDir));
        return 1;
    }

    AppPlatform appPlatform;
    try {
        appPlatform = makeAppPlatform(dataDir, QGuiApplication::applicationVersion(),
                                      SensorRecording{parser.value(trackOption), parser.value(motionOption)});
    } catch (const RecordingFormatError &error) {
        qCritical("Cannot read the sensor recording: %s", error.what());
        return 1;
    } catch (const std::exception &error) {
        // Most often another instance holds the same data folder.
        qCritical("Cannot open the app's data in %s: %s", qPrintable(dataDir), error.what());
        return 1;
    }
    Platform::install(std::move(appPlatform.platform));
    Platform &platform = Platform::current();

    // Sound plays as a film's does, through the silent switch; the session is ours from the start.
    // Neither step may stop the start when the system refuses it.
    platform.audioSession().setPlaybackCategory(AudioSession::Mode::MoviePlayback, false);
    platform.audioSession().activate();

    const bool backendConfigured = platform.backend().configured;
    if (backendConfigured) {
        // Sign-out withdraws the push registration and session tokens reach it.
        installSessionHooks(std::make_shared<PushSessionHooks>());
        // The one session object, before any screen asks for it.
        platform.shared<AuthViewModel>();
    }

    const QStringList links = parser.positionalArguments();
    WebCacheFactory webCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             + QStringLiteral("/WebCache"));

    int exitCode = 1;
    {
        // A verification link pasted into this terminal confirms the address, as a mail would.
        LocalLinkConsole mailLinks(*appPlatform.auth, *appPlatform.database, announceLocalMail);
        DocumentDatabase *database = appPlatform.database;
        mailLinks.addOpener([database](QUrl link) {
            return openLocalSafetyLink(std::move(link), *database, Platform::current().clock());
        });
        mailLinks.listen();

        // Receives the platform's push and application events for the whole process; activation
        // reaches it through the application's state.
        AppDelegate appDelegate;
        appDelegate.didFinishLaunching();
        // The embedded backend's pushes reach this app as the push service would bring them; an alert
        // that reached the contacts is opened at once, as nobody can tap a notification here.
        appPlatform.pushes->deliver = [&appDelegate](const QString &, const QVariantMap &payload) {
            appDelegate.willPresentNotification(payload, [](AppDelegate::PresentationOptions) {});
            if (payload.value(QStringLiteral("type")) == QStringLiteral("safety_alert"))
                appDelegate.didReceiveNotificationResponse(QStringLiteral("safety-alert"), payload, [] {});
        };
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
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/AppWindow.qml")));
        if (!engine.rootObjects().isEmpty())
            exitCode = QGuiApplication::exec();
        appPlatform.pushes->deliver = nullptr;
    }
    Platform::uninstall();
    return exitCode;
}
