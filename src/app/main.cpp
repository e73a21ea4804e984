#include "AppPlatform.h"
#include "localserver/LocalLinkConsole.h"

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
        appPlatform = makeAppPlatform(dataDir, QGuiApplication::applicationVersion());
    } catch (const std::exception &error) {
        // Most often another instance holds the same data folder.
        qCritical("Cannot open the app's data in %s: %s", qPrintable(dataDir), error.what());
        return 1;
    }
    Platform::install(std::move(appPlatform.platform));

    int exitCode = 1;
    {
        // A verification link pasted into this terminal confirms the address, as a mail would.
        LocalLinkConsole mailLinks(*appPlatform.auth, *appPlatform.database, announceLocalMail);
        mailLinks.listen();

        QQmlApplicationEngine engine;
        // Qt 6.4 does not look for modules' QML files under this prefix by itself.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/AppWindow.qml")));
        if (!engine.rootObjects().isEmpty())
            exitCode = QGuiApplication::exec();
    }
    Platform::uninstall();
    return exitCode;
}
