#include "TestRunner.h"
#include "UnhinderedWait.h"

#include "localserver/LocalVideoHost.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "media/AudioOutputs.h"
#include "media/DecoderThreads.h"
#include "media/MediaBackend.h"
#include "media/QtVideoPlayback.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Keeps the calls a player's thread makes to the main thread from reaching the player, as a main
// thread held up by other work (a wait, a busy machine) has not got round to them.
class HeldCalls final : public QObject
{
public:
    explicit HeldCalls(QObject *target) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::MetaCall; }
};

} // namespace

// Real clips, made here with the ffmpeg command from its test sources (one silent, one with sound),
// played through Qt Multimedia offscreen until their first picture arrives, from a file and from
// the embedded backend's video host. Where the machine cannot make or decode a clip, the test says
// why and is skipped. The backend plays in real time, which a busy machine holds back: the waits for
// its pictures count only the time the process could run.
class RealClipPlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString clip;
    QString slowClip;
    QString soundClip;
    QString backend;

    // Plays `url` until its first picture or its failure; false when neither came.
    static bool reachesFirstFrameOrFailure(QtVideoPlayback &playback, const QUrl &url, QSignalSpy &first, QSignalSpy &failed)
    {
        playback.load(url);
        return TestRunner::waitUnhindered([&] { return !first.isEmpty() || !failed.isEmpty(); }, 30'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any player of this process exists, as the app does at start.
        backend = MediaBackend::chooseDefault();
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg command is not installed, so no clip can be made (scripts/packages.txt lists it)");
        QVERIFY(folder.isValid());
        clip = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess make;
        make.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=180x320:rate=15"), QStringLiteral("-t"), QStringLiteral("1"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), clip});
        QVERIFY(make.waitForFinished(60'000));
        if (make.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("ffmpeg could not make the clip: ") + QString::fromLocal8Bit(make.readAllStandardError())));
        // A picture every five seconds: once played, it stands still for longer than a stall.
        slowClip = folder.filePath(QStringLiteral("slow.mp4"));
        make.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=180x320:rate=0.2"), QStringLiteral("-t"), QStringLiteral("20"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), slowClip});
        QVERIFY(make.waitForFinished(60'000));
        QCOMPARE(make.exitCode(), 0);
        soundClip = folder.filePath(QStringLiteral("sound.mp4"));
        make.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=180x320:rate=15"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=44100"),
                            QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-y"), soundClip});
        QVERIFY(make.waitForFinished(60'000));
        QCOMPARE(make.exitCode(), 0);
    }

    void theFirstPictureArrives()
    {
        QtVideoPlayback playback;
        QVideoSink sink;
        playback.setVideoSink(&sink);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        playback.load(QUrl::fromLocalFile(clip));
        QUILLMERE_TRY_VERIFY_UNHINDERED(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty()) {
            const QString name = backend.isEmpty() ? QStringLiteral("Qt's default") : backend;
            QSKIP(qPrintable(QStringLiteral("the media backend (%1) cannot decode the clip here").arg(name)));
        }
        QVERIFY(sink.videoFrame().isValid());
        QCOMPARE(sink.videoFrame().size(), QSize(180, 320));
    }

    // Left to choose, FFmpeg gives a decoder a thread per processor and one more, each decoding a
    // picture ahead, and shows the first only once all have started: on a busy machine they share
    // the player's time while the picture on screen waits. A player's decoder takes one.
    void aPlayersDecoderDecodesOnOneThread()
    {
        QtVideoPlayback playback;
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        playback.load(QUrl::fromLocalFile(clip));
        QUILLMERE_TRY_VERIFY_UNHINDERED(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty())
            QSKIP("the media backend cannot decode the clip here");
        // What FFmpeg's decoders read when they choose their threads.
        using Count = int (*)();
        const auto counted = reinterpret_cast<Count>(DecoderThreads::utilityFunction("av_cpu_count"));
        QVERIFY(counted);
        QCOMPARE(counted(), 1);
    }

    void theClipLoopsBackToItsStart()
    {
        QtVideoPlayback playback;
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        QSignalSpy ended(&playback, &VideoPlayback::endOfMedia);
        playback.load(QUrl::fromLocalFile(clip));
        QUILLMERE_TRY_VERIFY_UNHINDERED(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty())
            QSKIP("the media backend cannot decode the clip here");
        playback.play();
        QUILLMERE_TRY_VERIFY_UNHINDERED(!ended.isEmpty(), 30'000);
        playback.seekToStart();
        playback.play();
        QUILLMERE_TRY_VERIFY_UNHINDERED(ended.size() >= 2, 30'000);
        QVERIFY(failed.isEmpty());
    }

    // The looping player's commands to the backend, in the orders it can send them (the pause
    // notice and the update after it, a page made active while its movie loads, the loop's seek
    // and play, a seek while it plays): every play is carried out, and the movie then runs on through
    // its loops, its pictures advancing. "end" waits for the end of play, "late" for a picture in the
    // clip's last third, after which the row says what follows;
    // once the row is done, every end is looped as an active page loops it.
    void theMovieRunsOnWhateverTheOrderOfCommands_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("played while it loads") << QStringList{"load", "play"};
        QTest::newRow("paused and played while it loads") << QStringList{"load", "pause", "play"};
        QTest::newRow("played once its first picture shows") << QStringList{"load", "first", "play"};
        QTest::newRow("paused and played while it runs") << QStringList{"load", "play", "wait", "pause", "play"};
        QTest::newRow("paused for a while, then played")
            << QStringList{"load", "play", "wait", "pause", "wait", "play"};
        QTest::newRow("the notice between the loop's seek and play, then the update")
            << QStringList{"load", "play", "end", "seek", "pause", "play"};
        QTest::newRow("the notice right after the loop's play, then the update")
            << QStringList{"load", "play", "end", "seek", "play", "pause", "play"};
        QTest::newRow("at the end while inactive, played later")
            << QStringList{"load", "play", "end", "seek", "wait", "play"};
        QTest::newRow("played at the end before the seek") << QStringList{"load", "play", "end", "play", "seek"};
        // By its last third the backend has read the whole clip.
        QTest::newRow("sought late in its run") << QStringList{"load", "play", "late", "seek", "play"};
    }

    void theMovieRunsOnWhateverTheOrderOfCommands()
    {
        QFETCH(QStringList, steps);
        QtVideoPlayback playback;
        QVideoSink sink;
        playback.setVideoSink(&sink);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        QSignalSpy ended(&playback, &VideoPlayback::endOfMedia);
        QList<bool> plays;
        QList<bool> answers;
        bool looping = false;
        connect(&playback, &VideoPlayback::answered, &sink, [&answers](bool running) { answers.append(running); });
        const auto play = [&] {
            plays.append(true);
            playback.play();
        };
        connect(&playback, &VideoPlayback::endOfMedia, &sink, [&] {
            if (looping) {
                playback.seekToStart();
                play();
            }
        });
        for (const QString &step : std::as_const(steps)) {
            if (step == QStringLiteral("load")) {
                playback.load(QUrl::fromLocalFile(clip));
            } else if (step == QStringLiteral("play")) {
                play();
            } else if (step == QStringLiteral("pause")) {
                plays.append(false);
                playback.pause();
            } else if (step == QStringLiteral("seek")) {
                playback.seekToStart();
            } else if (step == QStringLiteral("wait")) {
                QTest::qWait(300);
            } else if (step == QStringLiteral("first")) {
                QUILLMERE_TRY_VERIFY_UNHINDERED(!first.isEmpty() || !failed.isEmpty(), 30'000);
            } else if (step == QStringLiteral("late")) {
                QUILLMERE_TRY_VERIFY_UNHINDERED(sink.videoFrame().startTime() >= 600'000 || !failed.isEmpty(), 30'000);
            } else if (step == QStringLiteral("end")) {
                const qsizetype before = ended.size();
                QUILLMERE_TRY_VERIFY_UNHINDERED(ended.size() > before || !failed.isEmpty(), 30'000);
            }
            if (!failed.isEmpty())
                QSKIP("the media backend cannot decode the clip here");
        }
        looping = true;
        qint64 last = -1;
        int advances = 0;
        int starts = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &frame) {
            if (!frame.isValid() || frame.startTime() == last)
                return;
            if (last >= 0)
                ++(frame.startTime() > last ? advances : starts);
            last = frame.startTime();
        });
        QUILLMERE_TRY_VERIFY2_UNHINDERED(starts >= 3 && advances >= 3 * 5,
                                  qPrintable(QStringLiteral("the pictures went on %1 times and started over %2 times")
                                                 .arg(advances)
                                                 .arg(starts)),
                                  30'000);
        QUILLMERE_TRY_COMPARE_UNHINDERED(answers.size(), plays.size(), 10'000);
        QCOMPARE(answers, plays);
        QVERIFY(failed.isEmpty());
    }

    // A play whose pictures stand still is answered as not running once the stall time has passed
    // on the clock, not before; a play whose pictures move is answered as running.
    void aPlayWhosePicturesStandStillIsAnsweredAsNotRunning()
    {
        TestClock clock;
        QtVideoPlayback playback(&clock);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        QSignalSpy answered(&playback, &VideoPlayback::answered);
        playback.load(QUrl::fromLocalFile(slowClip));
        QUILLMERE_TRY_VERIFY_UNHINDERED(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty())
            QSKIP("the media backend cannot decode the clip here");
        playback.play();
        // The backend has carried the play out well before its next picture, five seconds on.
        QTest::qWait(1500);
        clock.advance(QtVideoPlayback::stallMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(answered.isEmpty());
        clock.advance(1);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.constFirst().constFirst().toBool(), false);

        playback.load(QUrl::fromLocalFile(clip));
        QUILLMERE_TRY_VERIFY_UNHINDERED(first.size() == 2, 30'000);
        playback.play();
        QUILLMERE_TRY_COMPARE_UNHINDERED(answered.size(), 2, 10'000);
        QCOMPARE(answered.constLast().constFirst().toBool(), true);
        QVERIFY(failed.isEmpty());
    }

    // Qt's FFmpeg backend crashed on its audio thread when a movie with sound played while the
    // system listed no audio output (as on CI's machine): without one, the movie plays silently to
    // its end; with one, the sound goes there.
    void aMovieWithSoundPlaysWhateverTheAudioOutputs()
    {
        QtVideoPlayback playback;
        QCOMPARE(playback.hasAudioOutput(), AudioOutputs::shared().available());
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        QSignalSpy ended(&playback, &VideoPlayback::endOfMedia);
        QVERIFY(reachesFirstFrameOrFailure(playback, QUrl::fromLocalFile(soundClip), first, failed));
        if (first.isEmpty())
            QSKIP("the media backend cannot decode the clip here");
        playback.play();
        QVERIFY(TestRunner::waitUnhindered([&] { return !ended.isEmpty(); }, 30'000));
        QVERIFY(failed.isEmpty());
    }

    // The player opens its address on a thread of its own: the embedded video host, which answers
    // on its own thread, and a test that waits on this one both keep going.
    void aMovieOfTheEmbeddedVideoHostPlays()
    {
        TestPlatform p = TestPlatform::install();
        const auto uninstall = qScopeGuard([] { Platform::uninstall(); });
        const QString hostFolder = folder.filePath(QStringLiteral("host"));
        LocalVideoHost host(hostFolder, *p.clock, *p.database);
        QVERIFY(host.start());
        QVERIFY(QFile::copy(soundClip, hostFolder + QStringLiteral("/videos/S1.mp4")));
        {
            QtVideoPlayback playback(p.clock);
            QVideoSink sink;
            playback.setVideoSink(&sink);
            QSignalSpy first(&playback, &VideoPlayback::firstFrame);
            QSignalSpy failed(&playback, &VideoPlayback::failed);
            QVERIFY(reachesFirstFrameOrFailure(playback, host.playbackUrl(QStringLiteral("S1")), first, failed));
            if (first.isEmpty())
                QSKIP("the media backend cannot play the host's clip here");
            QCOMPARE(sink.videoFrame().size(), QSize(180, 320));
        }
    }

    // The load's time-out comes before the main thread took the first picture the player's thread
    // handed over: the picture counts, and the load has not failed. A load judged failed that way
    // was never played again.
    void aPictureHandedOverBeforeTheTimeOutCounts()
    {
        TestClock clock;
        QtVideoPlayback playback(&clock);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        {
            const HeldCalls held(&playback);
            playback.load(QUrl::fromLocalFile(clip));
            if (!TestRunner::waitUnhindered([&] { return playback.pictureWaiting(); }, 30'000))
                QSKIP("the media backend cannot decode the clip here");
            clock.advance(QtVideoPlayback::loadTimeoutMs);
        }
        QCOMPARE(first.size(), 1);
        QVERIFY(failed.isEmpty());
    }

    // A host that takes the connection and never answers: the main thread stays free, and the load
    // fails when the time-out has passed on the clock, not before.
    void aSilentHostFailsAtTheTimeOut()
    {
        auto silent = std::make_unique<QTcpServer>();
        QVERIFY(silent->listen(QHostAddress::LocalHost));
        TestClock clock;
        QtVideoPlayback playback(&clock);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        playback.load(QUrl(QStringLiteral("http://127.0.0.1:%1/play/S1/video.mp4").arg(silent->serverPort())));
        // The connection arrives: the player's thread is now waiting for the answer.
        QVERIFY(QTest::qWaitFor([&] { return silent->hasPendingConnections(); }, 10'000));
        clock.advance(QtVideoPlayback::loadTimeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(failed.isEmpty());
        clock.advance(1);
        QCOMPARE(failed.size(), 1);
        QVERIFY(first.isEmpty());
        // Closing the connections lets the player's thread end.
        silent.reset();
    }
};

QUILLMERE_TEST_MAIN(RealClipPlaybackTest)
#include "RealClipPlaybackTest.moc"
