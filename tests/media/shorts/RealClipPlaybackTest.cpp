#include "TestRunner.h"

#include "media/MediaBackend.h"
#include "media/QtVideoPlayback.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

// One real clip, made here with the ffmpeg command from its test source, played through Qt
// Multimedia offscreen until its first picture arrives. Where the machine cannot make or decode
// the clip, the test says why and is skipped.
class RealClipPlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString clip;
    QString backend;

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
    }

    void theFirstPictureArrives()
    {
        QtVideoPlayback playback;
        QVideoSink sink;
        playback.setVideoSink(&sink);
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        playback.load(QUrl::fromLocalFile(clip));
        QTRY_VERIFY_WITH_TIMEOUT(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty()) {
            const QString name = backend.isEmpty() ? QStringLiteral("Qt's default") : backend;
            QSKIP(qPrintable(QStringLiteral("the media backend (%1) cannot decode the clip here").arg(name)));
        }
        QVERIFY(sink.videoFrame().isValid());
        QCOMPARE(sink.videoFrame().size(), QSize(180, 320));
    }

    void theClipLoopsBackToItsStart()
    {
        QtVideoPlayback playback;
        QSignalSpy first(&playback, &VideoPlayback::firstFrame);
        QSignalSpy failed(&playback, &VideoPlayback::failed);
        QSignalSpy ended(&playback, &VideoPlayback::endOfMedia);
        playback.load(QUrl::fromLocalFile(clip));
        QTRY_VERIFY_WITH_TIMEOUT(!first.isEmpty() || !failed.isEmpty(), 30'000);
        if (first.isEmpty())
            QSKIP("the media backend cannot decode the clip here");
        playback.play();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30'000);
        playback.seekToStart();
        playback.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() >= 2, 30'000);
        QVERIFY(failed.isEmpty());
    }
};

QUILLMERE_TEST_MAIN(RealClipPlaybackTest)
#include "RealClipPlaybackTest.moc"
