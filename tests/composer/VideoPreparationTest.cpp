/*
 * Puts VideoPreparation through generated clips and plain numbers: a length is rounded to whole
 * seconds, a file is measured, a target size is worked out and an MP4 is written. The arithmetic
 * is called directly, while measuring and compressing run as tasks that awaitTask waits for, up to
 * a limit in milliseconds. One MovieWorkspace supplies the clips and counts the temporary files,
 * and is begun and ended around each test. The two tasks fail differently: an unreadable file
 * makes measuring throw, whereas compressing answers with the source path.
 */
#include "MovieWorkspace.h"
#include "TestRunner.h"

#include "drafts/TemporaryMovies.h"
#include "video/MovieTranscoder.h"
#include "video/VideoPreparation.h"

#include "data/repository/FeedRepositoryError.h"

#include "testing/TaskProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <limits>

// Measuring and compressing a movie before its upload, on clips made with FFmpeg.
class VideoPreparationTest : public QObject
{
    Q_OBJECT

    MovieWorkspace work;

private Q_SLOTS:
    // Qt Test calls this pair around each data row, not once per test function, so the workspace
    // begins anew for a row that follows another one.
    void init() { work.begin(); }
    void cleanup() { work.end(); }

    void aStartedSecondCountsFully_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("12.01 s") << 12.01 << qint64(13);
        QTest::newRow("exactly 12 s") << 12.0 << qint64(12);
        QTest::newRow("0.2 s") << 0.2 << qint64(1);
    }
    void aStartedSecondCountsFully()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, whole);
        // Only rounding up satisfies all three rows: rounding to nearest would turn 12.01 into 12
        // and 0.2 into 0, and adding one to the truncated value would turn 12.0 into 13.
        QCOMPARE(VideoPreparation::wholeSeconds(seconds), whole);
    }

    void aLengthThatIsNotPositiveAndFiniteIsUnreadable_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        // NaN fails every ordered comparison, so a check for lengths of zero or less does not
        // catch it; infinity passes such a check as well.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void aLengthThatIsNotPositiveAndFiniteIsUnreadable()
    {
        QFETCH(double, seconds);
        QVERIFY_THROWS_EXCEPTION(FeedRepositoryError, VideoPreparation::wholeSeconds(seconds));
    }

    void aMovieIsMeasuredOffTheUiThread()
    {
        const QString path = work.clip(QStringLiteral("two.mp4"), {.seconds = 2, .withSound = false});
        QVERIFY(!path.isEmpty());
        QCOMPARE(awaitTask(VideoPreparation::durationSeconds(path), 30'000), qint64(2));
    }

    void aFileThatIsNoMovieIsUnreadable()
    {
        const QString path = work.clipPath(QStringLiteral("notes.mov"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a movie at all");
        // Closing flushes QFile's buffer, so the text is on disk before the file is measured.
        file.close();
        QVERIFY_THROWS_EXCEPTION(FeedRepositoryError, awaitTask(VideoPreparation::durationSeconds(path), 30'000));
        // Compression gives the source back and leaves nothing behind.
        QCOMPARE(awaitTask(VideoPreparation::compressToMP4(path), 30'000), path);
        QCOMPARE(work.temporaryFiles(), 0);
    }

    void compressionWritesANewUploadMovieEachTime()
    {
        const QString source = work.clip(QStringLiteral("sound.mp4"), {.seconds = 2, .withSound = true});
        QVERIFY(!source.isEmpty());
        const QString first = awaitTask(VideoPreparation::compressToMP4(source), 60'000);
        const QString second = awaitTask(VideoPreparation::compressToMP4(source), 60'000);
        QVERIFY(first != source && second != source && first != second);
        for (const QString &path : {first, second}) {
            QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("upload-")));
            QVERIFY(path.endsWith(QStringLiteral(".mp4")));
            QVERIFY(TemporaryMovies::isTemporaryName(QFileInfo(path).fileName()));
            // absoluteFilePath() of the directory names the directory itself; absolutePath() there
            // would give its parent.
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(work.temporaryPath()).absoluteFilePath());
            // Readable by its owner alone, whatever the process's file-creation mask.
            QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const MovieProbe probe = probeMovie(path);
            QVERIFY(probe.hasVideo && probe.hasAudio);
            // The length may move a little when frames and sound are encoded anew; a value
            // strictly between 1.8 and 2.2 seconds passes.
            QVERIFY(std::abs(probe.durationSeconds - 2.0) < 0.2);
        }
    }

    void aSilentMovieOfAnyShapeIsCompressed_data()
    {
        movieclips::addSilentShapeRows();
    }
    void aSilentMovieOfAnyShapeIsCompressed()
    {
        // QFETCH looks columns up by name and type, so the shared rows have to provide `fileName`
        // as a QString and `shape` as a Clip.
        QFETCH(QString, fileName);
        QFETCH(movieclips::Clip, shape);
        const QString source = work.clip(fileName, shape);
        QVERIFY(!source.isEmpty());
        QCOMPARE(awaitTask(VideoPreparation::durationSeconds(source), 30'000), qint64(shape.seconds));
        const QString compressed = awaitTask(VideoPreparation::compressToMP4(source), 60'000);
        QVERIFY(compressed != source);
        const MovieProbe probe = probeMovie(compressed);
        QVERIFY(probe.hasVideo);
        QVERIFY(!probe.hasAudio);
        QVERIFY2(std::abs(probe.durationSeconds - shape.seconds) < 0.2, qPrintable(QString::number(probe.durationSeconds)));
        // The sign is dropped, so a quarter turn probed as -90 or as 90 matches a shape rotated by
        // 90.
        QCOMPARE(std::abs(probe.rotationDegrees), double(shape.rotation));
    }

    void aLargeMovieIsScaledToFit_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("compressed");
        QTest::newRow("4K landscape") << QSize(3840, 2160) << QSize(1920, 1080);
        QTest::newRow("4K portrait") << QSize(2160, 3840) << QSize(1080, 1920);
        // The width decides here: 1920 / 4000 = 0.48, and 1000 * 0.48 = 480, well under 1080.
        QTest::newRow("wider than 16:9") << QSize(4000, 1000) << QSize(1920, 480);
        QTest::newRow("small movies are not enlarged") << QSize(640, 360) << QSize(640, 360);
        // Both sides already fit, so nothing is scaled; 641 and 361 each go up by one.
        QTest::newRow("odd sides become even") << QSize(641, 361) << QSize(642, 362);
    }
    void aLargeMovieIsScaledToFit()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, compressed);
        QCOMPARE(VideoPreparation::compressedSize(source.width(), source.height()), compressed);
    }

    void aCancelledCompressionGivesTheSourceBack()
    {
        const QString source = work.clip(QStringLiteral("sound.mp4"), {.seconds = 2, .withSound = true});
        auto control = std::make_shared<MovieWorkControl>();
        // Set before the task is made, so the compression meets the cancellation from the start.
        control->cancelled = true;
        QCOMPARE(awaitTask(VideoPreparation::compressToMP4(source, control), 30'000), source);
        QCOMPARE(work.temporaryFiles(), 0);
    }
};

QUILLMERE_TEST_MAIN(VideoPreparationTest)
#include "VideoPreparationTest.moc"
