#include "ScreenRegistry.h"
#include "ScreenRenderer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTextStream>

// Writes PNG pictures of the app's screens with fixture state, for review.
//   render-screens --screen NAME --lang de|en --appearance light|dark --out FILE
//   render-screens --all DIR        (every screen in German and English, light and dark)
//   render-screens --list
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("Screen to draw."), QStringLiteral("name"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("de or en."), QStringLiteral("lang"), QStringLiteral("de"));
    const QCommandLineOption appearanceOption(QStringLiteral("appearance"), QStringLiteral("light or dark."),
                                              QStringLiteral("appearance"), QStringLiteral("light"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file"));
    const QCommandLineOption allOption(QStringLiteral("all"), QStringLiteral("Draw every screen into <dir>."), QStringLiteral("dir"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the registered screens."));
    parser.addOptions({screenOption, langOption, appearanceOption, outOption, allOption, listOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto &registry = ScreenRegistry::instance();

    if (parser.isSet(listOption)) {
        for (const auto &entry : registry.entries())
            out << entry.name << '\n';
        return 0;
    }

    ScreenRenderer renderer;
    auto draw = [&](const ScreenEntry &entry, const QString &lang, bool dark, const QString &file) {
        QString error;
        const QImage image = renderer.render(entry, lang, dark, &error);
        if (image.isNull() || !image.save(file, "PNG")) {
            err << entry.name << ": " << (error.isEmpty() ? QStringLiteral("cannot write ") + file : error) << '\n';
            return false;
        }
        out << file << '\n';
        return true;
    };

    if (parser.isSet(allOption)) {
        const QString dir = parser.value(allOption);
        QDir().mkpath(dir);
        bool ok = true;
        for (const auto &entry : registry.entries()) {
            for (const QString &lang : {QStringLiteral("de"), QStringLiteral("en")}) {
                for (const bool dark : {false, true}) {
                    const QString file = QDir(dir).filePath(QStringLiteral("%1-%2-%3.png")
                                                                .arg(entry.name, lang, dark ? QStringLiteral("dark")
                                                                                            : QStringLiteral("light")));
                    ok = draw(entry, lang, dark, file) && ok;
                }
            }
        }
        return ok ? 0 : 1;
    }

    const ScreenEntry *entry = registry.find(parser.value(screenOption));
    if (!entry || !parser.isSet(outOption)) {
        err << "Name a registered screen (--list) and an --out file, or use --all DIR.\n";
        return 2;
    }
    const QString lang = parser.value(langOption);
    const QString appearance = parser.value(appearanceOption);
    if ((lang != QLatin1String("de") && lang != QLatin1String("en"))
        || (appearance != QLatin1String("light") && appearance != QLatin1String("dark"))) {
        err << "--lang takes de or en, --appearance light or dark.\n";
        return 2;
    }
    return draw(*entry, lang, appearance == QLatin1String("dark"), parser.value(outOption)) ? 0 : 1;
}
