#include "ComposerSteps.h"
#include "JourneyApp.h"
#include "TestRunner.h"
#include "media/MoviePlayer.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// Makes a phone-sized movie of 8 s with sound: a moving test picture at 720 × 1280 in H.264 and a
// tone in AAC, as a phone records it.
bool makeEditorJourneyMovie(const QString &path, QString *error)
{
    QProcess make;
    make.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=720x1280:rate=30:duration=8"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=8"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), QStringLiteral("-y"), path});
    if (!make.waitForFinished(60'000) || make.exitCode() != 0) {
        *error = QString::fromLocal8Bit(make.readAllStandardError());
        return false;
    }
    return true;
}

// The longest time the main thread went without running its event loop while it was watched: a
// timer there notes each turn. Time in which the main thread waited for a processor (a busy machine)
// is not counted; its own counter says how long exactly, where the process's most held-back thread
// would also take off a worker's wait. Of the longest stall it also notes how long the main thread
// ran on a processor: all of it is work done on the main thread, little of it a wait for a lock or a
// disk.
class MainThreadStalls
{
public:
    MainThreadStalls()
    {
        m_last = now();
        m_beat.setInterval(10);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const Reading reading = now();
            const qint64 stallMs = (reading.wallNs - m_last.wallNs - (reading.waitNs - m_last.waitNs)) / 1'000'000;
            if (stallMs > m_longest) {
                m_longest = stallMs;
                m_longestRunMs = (reading.runNs - m_last.runNs) / 1'000'000;
            }
            m_last = reading;
        });
        m_beat.start();
    }

    qint64 longestMs() const { return m_longest; }
    QString longestText() const
    {
        return QStringLiteral("%1 ms, %2 ms of it on a processor").arg(m_longest).arg(m_longestRunMs);
    }

private:
    struct Reading
    {
        qint64 runNs = 0;
        qint64 waitNs = 0;
        qint64 wallNs = 0;
    };

    // The main thread's time on a processor and waiting for one (the first two fields of its
    // schedstat), then the clock: a wait while the counters are read falls before the clock's reading.
    static Reading now()
    {
        Reading reading;
        QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
        if (stats.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
            reading.runNs = fields.value(0).toLongLong();
            reading.waitNs = fields.value(1).toLongLong();
        }
        reading.wallNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return reading;
    }

    QTimer m_beat;
    Reading m_last;
    qint64 m_longest = 0;
    qint64 m_longestRunMs = 0;
};

} // namespace

// The video editor with the real media backend on a phone's movie with sound: the preview keeps
// playing through every speed, a trim and twenty loops over the kept range, and the screen answers
// at once all the while; cancel leaves the composer with the movie as it was.
class EditorJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_movies;
    QString m_movie;

    // The editor's preview player; null while the editor is closed.
    static QObject *previewPlayer(JourneyApp &app)
    {
        for (QQuickItem *item = app.find(QStringLiteral("editorControls")); item; item = item->parentItem()) {
            if (auto *player = item->property("previewPlayer").value<QObject *>())
                return player;
        }
        return nullptr;
    }

    // The preview's pictures move on by `seconds` of the movie (at the speed it plays), or its range
    // starts again.
    static bool previewMoves(JourneyApp &app, double seconds, const QString &what)
    {
        QObject *player = previewPlayer(app);
        if (!player)
            return app.waitUntil([] { return false; }, QStringLiteral("the editor's preview player"), 0);
        const double from = player->property("position").toDouble();
        const int loops = player->property("loops").toInt();
        return app.waitUntil(
            [player, from, loops, seconds] {
                return player->property("errorText").toString().isEmpty()
                    && (player->property("position").toDouble() >= from + seconds || player->property("loops").toInt() > loops);
            },
            QStringLiteral("the preview plays on %1").arg(what), 30'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)");
        m_movie = m_movies.filePath(QStringLiteral("withsound.mp4"));
        QString error;
        QVERIFY2(makeEditorJourneyMovie(m_movie, &error), qPrintable(error));
    }

    void speedsTrimAndLoopsKeepTheScreenAnswering()
    {
        JourneyApp::Options options;
        options.realVideoPlayers = true;
        JourneyApp app(options);
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("ida@example.com"), QStringLiteral("Ida")));
        JOURNEY_STEP(app, composersteps::pick(app, m_movie));
        JOURNEY_STEP(app, composersteps::openEditor(app, 8));
        // Real decoding takes real time: the test clock runs at its pace meanwhile.
        app.setClockStep(10);
        JOURNEY_STEP(app, previewMoves(app, 0.5, QStringLiteral("after it opened")));

        MainThreadStalls stalls;
        for (const QString &speed : {QStringLiteral("0,5×"), QStringLiteral("0,5×"), QStringLiteral("1,5×"), QStringLiteral("2×")}) {
            JOURNEY_STEP(app, app.tapText(speed));
            JOURNEY_STEP(app, previewMoves(app, 0.5, QStringLiteral("at ") + speed));
        }
        QCOMPARE(previewPlayer(app)->property("rate").toDouble(), 2.0);

        // The kept range ends at 0:02.4: at twice the speed it loops every 1.2 s.
        JOURNEY_STEP(app, composersteps::tapSliderAt(app, QStringLiteral("endSlider"), 0.3));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *label = app.find(QStringLiteral("trimLabel"));
                                  return label && label->property("text").toString().contains(QLatin1String("0:02"));
                              },
                              QStringLiteral("the trim ends at 0:02")));
        auto *player = qobject_cast<MoviePlayer *>(previewPlayer(app));
        QVERIFY(player);
        // Where each loop began: the picture shown when it was counted, the first at or past the range's
        // end. Pictures decoded before a loop's seek still arrive after it, the longer the busier the
        // machine, so the position a moment later says nothing about where the range ends; and a loop
        // counted meanwhile (the backend's end-of-play notice right after a seek) carries theirs. On a
        // busy machine some loops begin well past the end; most begin at it.
        QList<double> loopStarts;
        const QMetaObject::Connection watch = connect(player, &MoviePlayer::loopsChanged, player,
                                                      [player, &loopStarts] { loopStarts.append(player->position()); });
        const auto stopWatching = qScopeGuard([watch] { disconnect(watch); });
        const int loops = player->loops();
        JOURNEY_STEP(app, app.waitUntil([player, loops] { return player->loops() >= loops + 20; },
                                        QStringLiteral("twenty loops over the kept range"), 120'000));
        std::sort(loopStarts.begin(), loopStarts.end());
        const double median = loopStarts.at(loopStarts.size() / 2);
        qInfo("loops began at %.3f s (median), %.3f s at the furthest", median, loopStarts.last());
        QVERIFY2(median < 3.0, qPrintable(QStringLiteral("the preview plays beyond the range: half its loops began past %1 s").arg(median)));
        QCOMPARE(player->errorText(), QString());

        qInfo("the main thread's longest stall while the preview played: %s", qPrintable(stalls.longestText()));
        JOURNEY_STEP(app, app.tap(QStringLiteral("editorCancel")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("editorControls")));
        qInfo("the main thread's longest stall: %s", qPrintable(stalls.longestText()));
        QVERIFY2(stalls.longestMs() < 1000,
                 qPrintable(QStringLiteral("the main thread stood still for %1").arg(stalls.longestText())));
        QVERIFY(app.find(QStringLiteral("pickedVideo")));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_MAIN(EditorJourneyTest)
#include "EditorJourneyTest.moc"
