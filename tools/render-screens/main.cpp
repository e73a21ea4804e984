#include "ScreenRegistry.h"
#include "ScreenRenderer.h"

#include "core/PendingWork.h"
#include "media/MediaBackend.h"
#include "theme/QMPalette.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QTextStream>

// Writes PNG pictures of the app's screens with fixture state, for review.
//   render-screens --screen NAME --lang de|en --appearance light|dark [--full-height] --out FILE
//   render-screens --all DIR        (every screen in German and English, light and dark; a screen
//                                    that scrolls also as NAME-LANG-APPEARANCE-full.png, whole)
//   render-screens --check-elided-buttons de|en
//                                   (every screen, light, at its own size: fails when a button's
//                                    label is drawn elided)
//   render-screens --check [--all DIR]
//                                   (every screen as --all draws it, without files unless DIR is
//                                    given: fails when a picture cannot be drawn, when, in German
//                                    light at the screen's size, a button's label is drawn elided,
//                                    or when a switch or a tab-bar label reads below its goal; a
//                                    screen that holds one is measured in every palette too)
//   render-screens --list
// --share K/N (with --all, --check or --check-elided-buttons) takes only every N-th screen, starting
// at the K-th (1 to N): N processes, each with its own share, draw them all at once.
// --report-elided prints every text drawn elided; --report-contrast every switch and tab-bar label
// measured. --palette NAME draws in that palette.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The media backend the app takes: screens with a player or sound output draw as they do there.
    MediaBackend::chooseDefault();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("Screen to draw."), QStringLiteral("name"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("de or en."), QStringLiteral("lang"), QStringLiteral("de"));
    const QCommandLineOption appearanceOption(QStringLiteral("appearance"), QStringLiteral("light or dark."),
                                              QStringLiteral("appearance"), QStringLiteral("light"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file"));
    const QCommandLineOption fullHeightOption(QStringLiteral("full-height"),
                                              QStringLiteral("Make the picture tall enough for all scrolling content."));
    const QCommandLineOption allOption(QStringLiteral("all"), QStringLiteral("Draw every screen into <dir>."), QStringLiteral("dir"));
    const QCommandLineOption checkElidedOption(QStringLiteral("check-elided-buttons"),
                                               QStringLiteral("Fail when a button label of any screen is elided in <lang>."),
                                               QStringLiteral("lang"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Draw every screen as --all does (into <dir> only with --all) and fail when a picture cannot be drawn, "
                       "a German button label is elided, or a switch or a tab-bar label reads below its goal."));
    const QCommandLineOption reportElidedOption(QStringLiteral("report-elided"), QStringLiteral("Print every elided text."));
    const QCommandLineOption reportContrastOption(QStringLiteral("report-contrast"),
                                                  QStringLiteral("Print the contrast of every switch and tab-bar label."));
    const QCommandLineOption paletteOption(QStringLiteral("palette"),
                                           QStringLiteral("The rider's palette in every picture: nightfall (the default), "
                                                          "summer, autumn or winter."),
                                           QStringLiteral("palette"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the registered screens."));
    const QCommandLineOption shareOption(QStringLiteral("share"),
                                         QStringLiteral("Take every N-th screen, starting at the K-th (1 to N)."),
                                         QStringLiteral("K/N"), QStringLiteral("1/1"));
    parser.addOptions({screenOption, langOption, appearanceOption, outOption, fullHeightOption, allOption,
                       checkElidedOption, checkOption, reportElidedOption, reportContrastOption, paletteOption, listOption,
                       shareOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto &registry = ScreenRegistry::instance();
    const bool reportElided = parser.isSet(reportElidedOption);
    const bool reportContrast = parser.isSet(reportContrastOption);

    if (parser.isSet(listOption)) {
        for (const auto &entry : registry.entries())
            out << entry.name << '\n';
        return 0;
    }

    const auto isLanguage = [](const QString &lang) { return lang == QLatin1String("de") || lang == QLatin1String("en"); };
    const auto variant = [](const QString &lang, bool dark) {
        return lang + QLatin1Char('-') + (dark ? QStringLiteral("dark") : QStringLiteral("light"));
    };
    const auto report = [&](const ScreenEntry &entry, const QString &lang, bool dark, const RenderOutcome &outcome) {
        for (const ElidedText &text : outcome.elided)
            out << "elided " << entry.name << ' ' << variant(lang, dark) << (text.inButton ? " (button)" : "") << ": \""
                << text.text << "\"\n";
    };
    const auto reportContrasts = [&](const ScreenEntry &entry, const QString &lang, bool dark, const QString &palette,
                                     const RenderOutcome &outcome) {
        for (const MeasuredContrast &measured : outcome.contrasts)
            out << "contrast " << entry.name << ' ' << variant(lang, dark) << ' ' << palette << ' ' << measured.name << ": "
                << QString::number(measured.ratio, 'f', 2) << ":1 (goal " << measured.goal << ":1)\n";
    };

    // The screens of this process's share, in the registry's order.
    QList<const ScreenEntry *> share;
    {
        const QStringList parts = parser.value(shareOption).split(QLatin1Char('/'));
        bool kOk = false;
        bool nOk = false;
        const qsizetype k = parts.size() == 2 ? parts[0].toInt(&kOk) : 0;
        const qsizetype n = parts.size() == 2 ? parts[1].toInt(&nOk) : 0;
        if (!kOk || !nOk || n < 1 || k < 1 || k > n) {
            err << "--share takes K/N with 1 <= K <= N.\n";
            return 2;
        }
        const auto &entries = registry.entries();
        for (qsizetype i = k - 1; i < entries.size(); i += n)
            share.append(&entries[i]);
    }

    if (parser.isSet(paletteOption) && !QMPalette::fromRawValue(parser.value(paletteOption))) {
        err << "--palette takes nightfall, summer, autumn or winter.\n";
        return 2;
    }
    ScreenRenderer renderer(parser.value(paletteOption));
    const QString paletteName = parser.isSet(paletteOption) ? parser.value(paletteOption) : QStringLiteral("nightfall");
    // Whichever way the drawing ends: the screens' work still in flight (a photo decoded on the thread
    // pool) ends while the renderer it reports to is there, and the pool's threads leave before the
    // process does.
    const auto endWork = qScopeGuard([] {
        finishPendingWork();
        waitUntilPooledThreadsLeft();
    });
    using Height = ScreenRenderer::Height;
    // Draws one picture and writes it to `file` unless that is empty; the outcome's image is null
    // when that failed.
    auto drawWith = [&](ScreenRenderer &with, const ScreenEntry &entry, const QString &lang, bool dark, Height height,
                        const QString &file) {
        QString error;
        RenderOutcome outcome = with.render(entry, lang, dark, height, &error);
        if (outcome.image.isNull() || (!file.isEmpty() && !outcome.image.save(file, "PNG"))) {
            err << entry.name << ' ' << variant(lang, dark) << (height == Height::FullContent ? " whole" : "") << ": "
                << (error.isEmpty() ? QStringLiteral("cannot write ") + file : QStringLiteral("not drawn: ") + error) << '\n';
            outcome.image = QImage();
            return outcome;
        }
        if (!file.isEmpty())
            out << file << '\n';
        if (reportElided)
            report(entry, lang, dark, outcome);
        if (reportContrast)
            reportContrasts(entry, lang, dark, with.palette().isEmpty() ? paletteName : with.palette(), outcome);
        return outcome;
    };
    auto draw = [&](const ScreenEntry &entry, const QString &lang, bool dark, Height height, const QString &file) {
        return drawWith(renderer, entry, lang, dark, height, file);
    };

    // Whether every switch and tab-bar label of a picture reaches its goal; names each one that does not.
    auto contrastsMet = [&](const ScreenEntry &entry, const QString &lang, bool dark, const QString &palette,
                            const RenderOutcome &outcome) {
        bool met = true;
        for (const MeasuredContrast &measured : outcome.contrasts) {
            if (!measured.met()) {
                err << entry.name << ' ' << variant(lang, dark) << ' ' << palette << ": " << measured.name << " reads at "
                    << QString::number(measured.ratio, 'f', 2) << ":1, below " << measured.goal << ":1\n";
                met = false;
            }
        }
        return met;
    };

    // Whether no button label of a light picture at the screen's size is elided; names each one.
    auto buttonLabelsWhole = [&](const ScreenEntry &entry, const QString &lang, const RenderOutcome &outcome) {
        bool whole = true;
        for (const ElidedText &text : outcome.elided) {
            if (text.inButton) {
                err << entry.name << ' ' << variant(lang, false) << ": button label elided: \"" << text.text << "\"\n";
                whole = false;
            }
        }
        return whole;
    };

    if (parser.isSet(checkElidedOption)) {
        const QString lang = parser.value(checkElidedOption);
        if (!isLanguage(lang)) {
            err << "--check-elided-buttons takes de or en.\n";
            return 2;
        }
        bool ok = true;
        for (const ScreenEntry *screen : std::as_const(share)) {
            const RenderOutcome outcome = draw(*screen, lang, false, Height::Screen, QString());
            ok = buttonLabelsWhole(*screen, lang, outcome) && !outcome.image.isNull() && ok;
        }
        return ok ? 0 : 1;
    }

    if (parser.isSet(allOption) || parser.isSet(checkOption)) {
        // Without a folder the pictures are only drawn: encoding them costs time and nobody looks.
        const QString dirPath = parser.value(allOption);
        const QDir dir(dirPath);
        if (!dirPath.isEmpty())
            QDir().mkpath(dir.path());
        const auto fileFor = [&](const QString &name) { return dirPath.isEmpty() ? QString() : dir.filePath(name); };
        // German labels are the longest: the German light picture at the screen's size is the one
        // --check-elided-buttons de draws, so it is checked here instead of being drawn again.
        const bool checking = parser.isSet(checkOption);
        bool ok = true;
        for (const ScreenEntry *screen : std::as_const(share)) {
            const ScreenEntry &entry = *screen;
            bool measuredHere = false;
            for (const QString &lang : {QStringLiteral("de"), QStringLiteral("en")}) {
                for (const bool dark : {false, true}) {
                    const QString name = entry.name + QLatin1Char('-') + variant(lang, dark);
                    const RenderOutcome outcome = draw(entry, lang, dark, Height::Screen, fileFor(name + QStringLiteral(".png")));
                    ok = !outcome.image.isNull() && ok;
                    if (checking && !dark && lang == QLatin1String("de"))
                        ok = buttonLabelsWhole(entry, lang, outcome) && ok;
                    if (checking) {
                        ok = contrastsMet(entry, lang, dark, paletteName, outcome) && ok;
                        measuredHere = measuredHere || !outcome.contrasts.isEmpty();
                    }
                    if (outcome.scrolls)
                        ok = !draw(entry, lang, dark, Height::FullContent, fileFor(name + QStringLiteral("-full.png"))).image.isNull()
                            && ok;
                }
            }
            // A switch or a tab-bar label takes its colours from the palette: measured in each of the
            // others too, in both appearances (in German; the colours do not follow the language).
            if (!measuredHere)
                continue;
            for (const QMPalette palette : QMPalette::allCases()) {
                if (palette.rawValue() == paletteName)
                    continue;
                ScreenRenderer inPalette(palette.rawValue());
                for (const bool dark : {false, true}) {
                    const RenderOutcome outcome = drawWith(inPalette, entry, QStringLiteral("de"), dark, Height::Screen, QString());
                    ok = !outcome.image.isNull() && contrastsMet(entry, QStringLiteral("de"), dark, palette.rawValue(), outcome) && ok;
                }
            }
        }
        return ok ? 0 : 1;
    }

    const ScreenEntry *entry = registry.find(parser.value(screenOption));
    if (!entry || !parser.isSet(outOption)) {
        err << "Name a registered screen (--list) and an --out file, or use --all DIR or --check.\n";
        return 2;
    }
    const QString lang = parser.value(langOption);
    const QString appearance = parser.value(appearanceOption);
    if (!isLanguage(lang) || (appearance != QLatin1String("light") && appearance != QLatin1String("dark"))) {
        err << "--lang takes de or en, --appearance light or dark.\n";
        return 2;
    }
    const Height height = parser.isSet(fullHeightOption) ? Height::FullContent : Height::Screen;
    return draw(*entry, lang, appearance == QLatin1String("dark"), height, parser.value(outOption)).image.isNull() ? 1 : 0;
}
