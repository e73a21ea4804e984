#include "MovieWorkspace.h"
#include "TestRunner.h"

#include "video/MovieTranscoder.h"
#include "video/PreviewMovie.h"

#include "core/WorkerPool.h"
#include "testing/TaskProbe.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QTest>

// What the composer's and the editor's preview players play: every movie a rider brings, as Qt's
// player can draw it, from a copy where the movie itself would show false colours or a skewed
// picture; the copy goes with the preview.
class PreviewMovieTest : public QObject
{
    Q_OBJECT

    MovieWorkspace work;

    // The preview's file once its preparation ended.
    static QString prepared(PreviewMovie &preview, const QString &movie)
    {
        preview.setMovie(QUrl::fromLocalFile(movie));
        awaitTask(preview.preparation(), 120'000);
        return preview.source().toLocalFile();
    }

private Q_SLOTS:
    void init() { work.begin(); }
    void cleanup() { work.end(); }

    void theLayoutsQtDrawsPlayAsTheyAre_data()
    {
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("asItIs");
        QTest::newRow("4:2:0, even sides") << "yuv420p" << 180 << 320 << true;
        QTest::newRow("4:2:0 of full range") << "yuvj420p" << 640 << 360 << true;
        QTest::newRow("NV12") << "nv12" << 640 << 360 << true;
        QTest::newRow("4:4:4, even sides") << "yuv444p" << 640 << 360 << false;
        QTest::newRow("4:4:4, odd sides") << "yuv444p" << 641 << 361 << false;
        QTest::newRow("4:2:2") << "yuv422p" << 640 << 360 << false;
        QTest::newRow("10-bit 4:2:0") << "yuv420p10le" << 640 << 360 << false;
        QTest::newRow("4:2:0, odd width") << "yuv420p" << 641 << 360 << false;
        QTest::newRow("4:2:0, odd height") << "yuv420p" << 640 << 361 << false;
        QTest::newRow("layout unknown") << "" << 640 << 360 << false;
    }
    void theLayoutsQtDrawsPlayAsTheyAre()
    {
        QFETCH(QString, pixelFormat);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, asItIs);
        MovieProbe probe;
        probe.hasVideo = true;
        probe.pixelFormat = pixelFormat;
        probe.width = width;
        probe.height = height;
        QCOMPARE(PreviewMovie::playerDrawsAsItIs(probe), asItIs);
    }

    void aCopyHasEvenSidesWithinThePreviewsSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("odd and small: one row and column less") << QSize(641, 361) << QSize(640, 360);
        QTest::newRow("a large landscape movie") << QSize(1920, 1080) << QSize(720, 404);
        QTest::newRow("a large portrait movie") << QSize(1081, 1921) << QSize(404, 720);
        QTest::newRow("a sliver keeps two pixels") << QSize(3, 1) << QSize(2, 2);
        QTest::newRow("no picture") << QSize(0, 360) << QSize();
    }
    void aCopyHasEvenSidesWithinThePreviewsSize()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, copy);
        QCOMPARE(PreviewMovie::copySize(stored.width(), stored.height()), copy);
    }

    // Each shape of movie ends as a file whose pictures Qt's player draws right, and as long as
    // the movie: the movie itself where it can, else a preview copy in the temporary folder.
    void everyMovieIsPreviewedAsQtCanDrawIt_data() { movieclips::addSilentShapeRows(); }
    void everyMovieIsPreviewedAsQtCanDrawIt()
    {
        QFETCH(QString, fileName);
        QFETCH(movieclips::Clip, shape);
        const QString movie = work.clip(fileName, shape);
        QVERIFY2(!movie.isEmpty(), "ffmpeg could not make the clip");
        const MovieProbe original = probeMovie(movie);

        PreviewMovie preview;
        const QString played = prepared(preview, movie);
        QVERIFY(!preview.preparing());
        const MovieProbe shown = probeMovie(played);
        QVERIFY2(PreviewMovie::playerDrawsAsItIs(shown), qPrintable(shown.pixelFormat));
        QCOMPARE(played == movie, PreviewMovie::playerDrawsAsItIs(original));
        QVERIFY(std::abs(shown.durationSeconds - original.durationSeconds) < 0.2);
        QCOMPARE(std::abs(shown.rotationDegrees), std::abs(original.rotationDegrees));
        if (played != movie)
            QCOMPARE(QFileInfo(played).absolutePath(), QFileInfo(work.temporaryPath()).absoluteFilePath());
    }

    // The odd-sized 4:4:4 movie an encoder makes: its copy goes with the next movie and with the
    // preview; a movie that plays as it is is never removed.
    void theCopyGoesWithTheNextMovieAndThePreview()
    {
        movieclips::Clip odd{.seconds = 2, .withSound = true, .picture = QStringLiteral("testsrc=size=641x361:rate=15")};
        odd.videoEncoding = {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                             QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p")};
        const QString oddMovie = work.clip(QStringLiteral("odd-444.mp4"), odd);
        const QString plain = work.clip(QStringLiteral("plain.mp4"), movieclips::Clip{});
        QVERIFY(!oddMovie.isEmpty() && !plain.isEmpty());

        {
            PreviewMovie preview;
            const QString copy = prepared(preview, oddMovie);
            QVERIFY(copy != oddMovie);
            const MovieProbe shown = probeMovie(copy);
            QCOMPARE(QSize(shown.width, shown.height), QSize(640, 360));
            QVERIFY(shown.hasAudio);
            QCOMPARE(work.temporaryFiles(), 1);

            QCOMPARE(prepared(preview, plain), plain);
            QVERIFY(!QFileInfo::exists(copy));
            QCOMPARE(work.temporaryFiles(), 0);
            QCOMPARE(prepared(preview, oddMovie) != oddMovie, true);
            QCOMPARE(work.temporaryFiles(), 1);
        }
        QCOMPARE(work.temporaryFiles(), 0);
        QVERIFY(QFileInfo::exists(plain) && QFileInfo::exists(oddMovie));

        // A preview that goes while its copy is being made leaves nothing behind.
        {
            PreviewMovie preview;
            preview.setMovie(QUrl::fromLocalFile(oddMovie));
            QVERIFY(preview.preparing());
            QCOMPARE(preview.source(), QUrl());
        }
        QVERIFY(workerPool().waitForDone(60'000));
        // The work's end reaches the gone preview's task through the event loop.
        QTest::qWait(200);
        QCOMPARE(work.temporaryFiles(), 0);
    }
};

QUILLMERE_TEST_MAIN(PreviewMovieTest)
#include "PreviewMovieTest.moc"
