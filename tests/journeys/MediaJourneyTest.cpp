#include "ComposerSteps.h"
#include "JourneyApp.h"
#include "TestRunner.h"
#include "core/UnhinderedTimer.h"

#include "localserver/LocalVideoHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// Makes a portrait movie of 5 s with a moving test picture, with a tone when `sound` is set.
QString makeJourneyMovie(const QString &ffmpeg, const QString &path, bool sound, QString *error)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=180x320:rate=15")};
    if (sound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=44100") << QStringLiteral("-c:a") << QStringLiteral("aac");
    arguments << QStringLiteral("-t") << QStringLiteral("5") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
              << QStringLiteral("-y") << path;
    QProcess make;
    make.start(ffmpeg, arguments);
    if (!make.waitForFinished(60'000) || make.exitCode() != 0) {
        *error = QString::fromLocal8Bit(make.readAllStandardError());
        return {};
    }
    return path;
}

// The short page's player, once its page shows one.
QQuickItem *mediaJourneyPlayer(JourneyApp &app)
{
    QQuickItem *loader = app.find(QStringLiteral("player"));
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

// The short page's player that shows a picture of its movie: loaded, not failed, a frame in its
// video output.
bool mediaJourneyPlayerShowsAFrame(JourneyApp &app)
{
    QQuickItem *player = mediaJourneyPlayer(app);
    if (!player || player->property("loading").toBool() || !player->property("errorText").toString().isEmpty())
        return false;
    for (QQuickItem *child : player->childItems()) {
        if (!child->inherits("QQuickVideoOutput"))
            continue;
        auto *sink = child->property("videoSink").value<QVideoSink *>();
        return sink && sink->videoFrame().isValid();
    }
    return false;
}

// The SHA-256 of the file at `path`; empty when it cannot be read.
QByteArray mediaJourneyFileDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// The player's failure text, or empty.
QString mediaJourneyPlayerError(JourneyApp &app)
{
    QQuickItem *player = mediaJourneyPlayer(app);
    return player ? player->property("errorText").toString() : QString();
}

} // namespace

// A rider's own movies through the app with the real media backend: one with sound and one
// without are picked, trimmed, sped up and coloured, and exported; the one with sound is published
// as a short and plays in the video tab from the embedded video host, and from the own profile's
// grid. The app started again on the
// same data folder, with the host's old port held by another program, reaches its tabs at once and
// still plays the short. A movie that cannot be rendered leaves the editor in its failure state.
class MediaJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_movies;
    QString m_withSound;
    QString m_silent;

    static JourneyApp::Options realMedia(const QString &dataDir = {})
    {
        JourneyApp::Options options;
        options.dataDir = dataDir;
        options.realVideoPlayers = true;
        return options;
    }

    // Opens the composer for a video and picks `movie` through the file picker. The edit button of
    // a movie picked before stays until the new one has loaded: the pick waits for the new one.
    static bool pickMovie(JourneyApp &app, const QString &movie)
    {
        if (!app.find(QStringLiteral("composerPanel")) && !app.tap(QStringLiteral("createButton")))
            return false;
        return app.tap(QStringLiteral("kind_Video")) && composersteps::pick(app, movie)
            && app.waitFor(QStringLiteral("editVideoButton")) != nullptr;
    }

    // Trims the picked 5 s movie to 0:01–0:05, at 1.5× in warm colours, and renders it: the
    // composer then holds the rendered movie.
    static bool editAndExport(JourneyApp &app)
    {
        QQuickItem *picked = app.find(QStringLiteral("pickedVideo"));
        const QString draft = picked ? picked->property("source").toUrl().toLocalFile() : QString();
        const QByteArray original = mediaJourneyFileDigest(draft);
        return app.tap(QStringLiteral("editVideoButton"))
            && app.waitUntil(
                [&app] {
                    QQuickItem *slider = app.find(QStringLiteral("startSlider"));
                    return slider && slider->property("to").toDouble() >= 4.9;
                },
                QStringLiteral("the editor knows the movie's length"), 30'000)
            && composersteps::tapSliderAt(app, QStringLiteral("startSlider"), 0.3)
            && app.waitUntil(
                [&app] {
                    QQuickItem *label = app.find(QStringLiteral("trimLabel"));
                    return label && label->property("text").toString().contains(QLatin1String("0:01"));
                },
                QStringLiteral("the trim starts at 0:01"))
            && app.tapText(QStringLiteral("1,5×")) && app.tapText(QStringLiteral("Warm"))
            && app.tap(QStringLiteral("editorDone"))
            && app.waitGone(QStringLiteral("editorControls"), 120'000)
            && app.waitUntil(
                [&app, draft, original] {
                    return app.find(QStringLiteral("pickedVideo")) && mediaJourneyFileDigest(draft) != original;
                },
                QStringLiteral("the composer holds the rendered movie"));
    }

    // The shown short plays until a picture is there or it fails.
    static bool waitForPicture(JourneyApp &app)
    {
        // Real decoding takes real time: the test clock runs at its pace meanwhile.
        app.setClockStep(10);
        const bool shown =
            app.waitUntil([&app] { return mediaJourneyPlayerShowsAFrame(app) || !mediaJourneyPlayerError(app).isEmpty(); },
                          QStringLiteral("the short's first picture or its failure shows"), 60'000);
        app.setClockStep(100);
        return shown;
    }

    // The video tab shows the newest short and plays it.
    static bool watchShort(JourneyApp &app)
    {
        return app.tap(QStringLiteral("forYouTab")) && waitForPicture(app);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)");
        QString error;
        m_withSound = makeJourneyMovie(ffmpeg, m_movies.filePath(QStringLiteral("with-sound.mp4")), true, &error);
        QVERIFY2(!m_withSound.isEmpty(), qPrintable(error));
        m_silent = makeJourneyMovie(ffmpeg, m_movies.filePath(QStringLiteral("silent.mp4")), false, &error);
        QVERIFY2(!m_silent.isEmpty(), qPrintable(error));
    }

    void editPublishRestartAndWatch()
    {
        QTemporaryDir data;
        quint16 firstPort = 0;
        {
            JourneyApp app(realMedia(data.path()));
            JOURNEY_STEP(app, app.start());
            JOURNEY_STEP(app, app.signUp(QStringLiteral("clara@example.com"), QStringLiteral("Clara")));

            // The title first, then the movie without sound, then the one with sound, each edited
            // and rendered.
            JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
            JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Video")));
            JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Feierabend am See")));
            JOURNEY_STEP(app, pickMovie(app, m_silent));
            JOURNEY_STEP(app, editAndExport(app));
            JOURNEY_STEP(app, pickMovie(app, m_withSound));
            JOURNEY_STEP(app, editAndExport(app));
            JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
            JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel"), 60'000));
            JOURNEY_STEP(app, watchShort(app));
            QCOMPARE(mediaJourneyPlayerError(app), QString());

            // The own profile's grid opens the short on a screen of its own, where it plays too.
            JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
            JOURNEY_STEP(app, app.tap(QStringLiteral("tile")));
            JOURNEY_STEP(app, waitForPicture(app));
            QCOMPARE(mediaJourneyPlayerError(app), QString());
            firstPort = quint16(app.backend().videoHost->origin().port());
            const QStringList warnings = app.qmlWarnings();
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        }

        // Another program holds the port the host had: the host takes another one, and the stored
        // short, whose address names the old port, still plays.
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, firstPort));
        JourneyApp again(realMedia(data.path()));
        UnhinderedTimer started;
        started.start();
        JOURNEY_STEP(again, again.start());
        JOURNEY_STEP(again, again.waitFor(QStringLiteral("tabBar")));
        QVERIFY2(started.elapsedMs() < 20'000, "the app started again takes more than a few seconds to reach its tabs");
        QVERIFY(again.backend().videoHost->origin().port() != firstPort);
        JOURNEY_STEP(again, watchShort(again));
        QCOMPARE(mediaJourneyPlayerError(again), QString());
        QCOMPARE(mediaJourneyPlayer(again)->property("url").toUrl().port(), again.backend().videoHost->origin().port());
        const QStringList warnings = again.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The movie the editor renders from is gone bad by the time the rider taps "Fertig": the
    // editor says so and keeps the rider's edit.
    void aFailedExportShowsTheEditorsFailure()
    {
        JourneyApp app(realMedia());
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("dora@example.com"), QStringLiteral("Dora")));
        JOURNEY_STEP(app, pickMovie(app, m_silent));
        JOURNEY_STEP(app, app.tap(QStringLiteral("editVideoButton")));
        JOURNEY_STEP(app, composersteps::tapSliderAt(app, QStringLiteral("startSlider"), 0.3));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Warm")));
        QQuickItem *picked = app.find(QStringLiteral("pickedVideo"));
        QVERIFY(picked);
        QFile draft(picked->property("source").toUrl().toLocalFile());
        QVERIFY(draft.open(QIODevice::WriteOnly | QIODevice::Truncate));
        draft.write(QByteArray(4096, 'x'));
        draft.close();
        JOURNEY_STEP(app, app.tap(QStringLiteral("editorDone")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("editorFailure"), 60'000));
        QQuickItem *label = app.find(QStringLiteral("trimLabel"));
        QVERIFY(label && label->property("text").toString().contains(QLatin1String("0:01")));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_MAIN(MediaJourneyTest)
#include "MediaJourneyTest.moc"
