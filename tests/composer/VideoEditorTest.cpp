/*
 * Renders short generated clips through VideoEditor::exportMovie and probes the resulting files,
 * then drives VideoEditorModel, PendingEditRenderer and the QML editor view on such clips.
 * awaitTask waits for each task with a time limit and hands back its result or its exception, so a
 * test can check either on the spot. Tests of the model keep one order: set the source, await
 * loading, change the choices, call finish, await rendering. Clips are shared between tests by
 * name, so a test that overwrites or removes a movie works on a copy or a file of its own.
 */
#include "MovieWorkspace.h"
#include "PictureCacheWork.h"
#include "TestRunner.h"

#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/DraftDisk.h"
#include "drafts/TemporaryMovies.h"
#include "editor/VideoEditorModel.h"
#include "video/MovieTranscoder.h"
#include "video/PendingEditRenderer.h"
#include "video/VideoEditor.h"

#include "core/PendingWork.h"

#include "testing/TaskProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// Makes the enum a metatype, which QTest::addColumn and QFETCH need to carry it in a data table.
Q_DECLARE_METATYPE(VideoFilter)

namespace {

// Ratios do not depend on brightness, so a tint can be compared even when encoding shifts the grey
// a little. A neutral grey gives 1.0 for both.
struct ChannelRatios
{
    double red;
    double blue;
};

// Red and blue against green in the middle of a picture.
ChannelRatios ratiosOf(const QImage &image)
{
    const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
    // The cast comes before the division, since whole numbers would cut 0.9 down to 0. Green must
    // not be 0, which the mid-grey frame of the filter test provides for.
    return {double(colour.red()) / colour.green(), double(colour.blue()) / colour.green()};
}

} // namespace

// The editor's rendering on clips made with FFmpeg (the kept range, the speed, sound, rotation and
// the colours), and the editor's state (the trim sliders, the preview's loop, the done button).
class VideoEditorTest : public QObject
{
    Q_OBJECT

    MovieWorkspace work;

    // The braces the callers pass fill the edit in the order start, end, speed, filter: {1.0, 9.0,
    // 2.0, none} keeps the seconds 1 to 9 at twice the speed. A failed rendering leaves here as a
    // VideoEditorError.
    QString render(const QString &source, VideoEditor::Edit edit)
    {
        return awaitTask(VideoEditor::exportMovie(source, edit), 120'000);
    }

private Q_SLOTS:
    void init() { work.begin(); }
    void cleanup() { work.end(); }

    void theSpeedScalesPictureAndSoundTogether_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("seconds");
        // The expected length is the kept range divided by the speed, with the range fixed at 1 to
        // 9: 8 / 2.0 = 4, 8 / 0.5 = 16 and 8 / 1.0 = 8.
        QTest::newRow("twice as fast halves 8 s") << 2.0 << 4.0;
        QTest::newRow("half as fast doubles 8 s") << 0.5 << 16.0;
        QTest::newRow("unchanged keeps 8 s") << 1.0 << 8.0;
    }
    void theSpeedScalesPictureAndSoundTogether()
    {
        QFETCH(double, speed);
        QFETCH(double, seconds);
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        QVERIFY(!source.isEmpty());
        // The range cuts the ten-second clip at both ends, so a rendering that ignored either the
        // start or the end would last 9 s instead of 8 at normal speed.
        const QString rendered = render(source, {1.0, 9.0, speed, VideoFilter::none});
        const MovieProbe probe = probeMovie(rendered);
        QVERIFY(probe.hasVideo && probe.hasAudio);
        QVERIFY2(std::abs(probe.durationSeconds - seconds) < 0.3, qPrintable(QString::number(probe.durationSeconds)));
    }

    void aSilentMovieGivesASilentResult()
    {
        const QString source = work.clip(QStringLiteral("silent.mp4"), {.seconds = 3, .withSound = false});
        // A speed other than 1.0 is where sound would have to be scaled too, so this is the case
        // in which a missing sound track matters.
        const MovieProbe probe = probeMovie(render(source, {0, 3, 1.5, VideoFilter::mono}));
        QVERIFY(probe.hasVideo);
        QVERIFY(!probe.hasAudio);
    }

    void aSilentMovieOfAnyShapeTakesTheRidersEdit_data()
    {
        // The same rows feed the preview's test, so a shape added to them is both rendered and
        // previewed.
        movieclips::addSilentShapeRows();
    }
    void aSilentMovieOfAnyShapeTakesTheRidersEdit()
    {
        QFETCH(QString, fileName);
        QFETCH(movieclips::Clip, shape);
        const QString source = work.clip(fileName, shape);
        QVERIFY(!source.isEmpty());
        // 0:01 to 0:04 at 1.5 times the speed, in warm colours.
        const MovieProbe probe = probeMovie(render(source, {1.0, 4.0, 1.5, VideoFilter::warm}));
        QVERIFY(probe.hasVideo);
        QVERIFY(!probe.hasAudio);
        // Three seconds at 1.5 times the speed last 3 / 1.5 = 2 s.
        QVERIFY2(std::abs(probe.durationSeconds - 2.0) < 0.2, qPrintable(QString::number(probe.durationSeconds)));
        // Video in 4:2:0 shares one colour sample among two by two pixels, so a clip with an odd
        // side has to come out with even ones to fit it.
        QCOMPARE(probe.width % 2, 0);
        QCOMPARE(probe.height % 2, 0);
        // The sign is dropped because the same quarter turn can be reported as 90 or -90; only its
        // size has to survive.
        QCOMPARE(std::abs(probe.rotationDegrees), double(shape.rotation));
    }

    void aPortraitMovieKeepsItsRotation()
    {
        const QString source = work.clip(QStringLiteral("portrait.mp4"), {.seconds = 2, .withSound = false, .rotation = 90});
        // Confirms that the clip itself carries the rotation, so that a failure further down
        // points at the rendering.
        QVERIFY(std::abs(probeMovie(source).rotationDegrees) == 90);
        const MovieProbe probe = probeMovie(render(source, {0, 2, 1.0, VideoFilter::none}));
        QCOMPARE(std::abs(probe.rotationDegrees), 90.0);
        // The stored picture stays 160 by 120: the rotation remains a note for the player and the
        // pixels are not turned. Turning them as well would give 120 by 160 and show the movie
        // rotated twice.
        QCOMPARE(QSize(probe.width, probe.height), QSize(160, 120));
    }

    void theColourFiltersShiftAFlatGreyFrame_data()
    {
        QTest::addColumn<VideoFilter>("filter");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("blue");
        QTest::newRow("original") << VideoFilter::none << 1.0 << 1.0;
        // Both numbers are relative to green. If green stays at 128, warm means a red of about 143
        // and a blue of about 115.
        QTest::newRow("warm") << VideoFilter::warm << 1.12 << 0.9;
        QTest::newRow("cool") << VideoFilter::cool << 0.92 << 1.12;
        QTest::newRow("mono keeps grey grey") << VideoFilter::mono << 1.0 << 1.0;
    }
    void theColourFiltersShiftAFlatGreyFrame()
    {
        QFETCH(VideoFilter, filter);
        QFETCH(double, red);
        QFETCH(double, blue);
        // A grey of 0x80 leaves room on both sides: raised by 12 per cent it reaches about 143,
        // far from clipping at 255, so the ratios show the filter's shift alone.
        const QString source =
            work.clip(QStringLiteral("grey.mp4"), {.seconds = 1, .withSound = false, .picture = QStringLiteral("color=c=0x808080:size=64x64:rate=25")});
        const QString frame = movieclips::firstFrame(render(source, {0, 1, 1.0, filter}));
        QVERIFY(!frame.isEmpty());
        const ChannelRatios ratios = ratiosOf(QImage(frame));
        // The tolerance of 0.04 is about five steps at 128, which leaves room for rounding in the
        // colour conversion, yet it is half the smallest shift expected, the 0.08 that cool takes
        // from red.
        QVERIFY2(std::abs(ratios.red - red) < 0.04, qPrintable(QString::number(ratios.red)));
        QVERIFY2(std::abs(ratios.blue - blue) < 0.04, qPrintable(QString::number(ratios.blue)));
    }

    void aRangePastTheEndOfAShortMovieIsClamped()
    {
        // The editor opens a movie shorter than a second with the range 0 to 1.
        const QString source = work.clip(QStringLiteral("short.mp4"), {.seconds = 0.6, .withSound = true});
        const QString rendered = render(source, {0, 1.0, 1.0, VideoFilter::none});
        const MovieProbe probe = probeMovie(rendered);
        // The bound leaves 0.15 s above the clip's 0.6 s for a last frame or padded sound; a
        // result stretched to the requested second would fail.
        QVERIFY2(probe.durationSeconds <= 0.75, qPrintable(QString::number(probe.durationSeconds)));
        // The same rule checked without a rendering: the end drops to the movie's length, and the
        // filter text writes it with three decimals.
        QCOMPARE(VideoEditor::clamped({0, 1.0, 1.0, VideoFilter::none}, 0.6).end, 0.6);
        QVERIFY(VideoEditor::videoChain({0, 1.0, 1.0, VideoFilter::none}, 0.6).contains(QStringLiteral("end=0.600")));
    }

    void renderingsAreNewEditedMovies()
    {
        const QString source = work.clip(QStringLiteral("silent.mp4"), {.seconds = 3, .withSound = false});
        // The same source and edit twice must give two files, so a later rendering cannot
        // overwrite an earlier one.
        const QString first = render(source, {0, 2, 1.0, VideoFilter::none});
        const QString second = render(source, {0, 2, 1.0, VideoFilter::none});
        QVERIFY(first != second);
        // In the permission check below the User bits are masked out, because Qt reports the
        // running user's access beside the owner's. What is left must be the owner's bits, with
        // none for the group or others.
        for (const QString &path : {first, second}) {
            QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("edited-")));
            QVERIFY(path.endsWith(QStringLiteral(".mp4")));
            // The name must also pass the check for temporary movies, or code that goes by that
            // check would pass the file over.
            QVERIFY(TemporaryMovies::isTemporaryName(QFileInfo(path).fileName()));
            // Readable by its owner alone, whatever the process's file-creation mask.
            QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    // A rendering into a rider's draft folder (made when missing) takes its finished name there only
    // once whole; one cancelled on its way leaves nothing there, nor in the temporary folder.
    void aRenderingIntoADraftIsNamedFinishedOnlyWhenWhole()
    {
        // The folder lies inside the temporary one, but temporaryFiles counts only files directly
        // in that folder, so the finished rendering in here does not disturb the count of 0 at the
        // end.
        const QString draft = QDir(work.temporaryPath()).filePath(QStringLiteral("drafts/lena"));
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        const QString rendered =
            awaitTask(VideoEditor::exportMovie(source, {0, 2, 1.0, VideoFilter::none}, {}, draft), 120'000);
        QCOMPARE(QFileInfo(rendered).absolutePath(), QFileInfo(draft).absoluteFilePath());
        QVERIFY(QFileInfo(rendered).fileName().startsWith(QStringLiteral("edited-")));
        QVERIFY(probeMovie(rendered).hasVideo);
        // Kept as the expected listing for after the cancelled run too: the folder must then still
        // hold exactly this one name.
        const QStringList renderedOnly{QFileInfo(rendered).fileName()};
        QCOMPARE(QDir(draft).entryList({QStringLiteral("*.mp4")}, QDir::Files), renderedOnly);

        VideoEditorModel editor;
        editor.setRenderFolder(draft);
        editor.setSource(QUrl::fromLocalFile(source));
        awaitTask(editor.loading(), 30'000);
        QSignalSpy done(&editor, &VideoEditorModel::done);
        // Both calls happen before the event loop turns again, so the cancel comes while the
        // rendering is still under way.
        editor.finish();
        editor.cancelExport();
        // A cancelled task still has to be awaited, otherwise the listings below would race its
        // clean-up.
        awaitTask(editor.rendering(), 60'000);
        QCOMPARE(done.size(), 0);
        QCOMPARE(QDir(draft).entryList({QStringLiteral("*.mp4")}, QDir::Files), renderedOnly);
        QCOMPARE(work.temporaryFiles(), 0);
    }

    // The rider is done with an edit of the draft movie, and the app ends while it renders: the
    // choices stay in the draft with the unedited movie, and the next start renders them into the
    // draft movie. A rendering that can no longer be made ends the edit, as the rider's own cancel
    // does; either way the draft keeps its movie.
    void anEditCutOffByTheAppsEndIsRenderedAgain_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the app ends") << QStringLiteral("app");
        QTest::newRow("the movie goes before the next start") << QStringLiteral("movie");
        QTest::newRow("the rider cancels") << QStringLiteral("rider");
    }
    void anEditCutOffByTheAppsEndIsRenderedAgain()
    {
        QFETCH(QString, end);
        // Set before the draft folder is asked for, so that the draft is kept inside this test's
        // temporary folder.
        ComposerFolders::current().applicationSupport = QDir(work.temporaryPath()).filePath(QStringLiteral("support"));
        const QString uid = QStringLiteral("lena");
        const QString folder = ComposerDraft::folder(uid);
        const QString draftMovie = QDir(folder).filePath(QStringLiteral("video.mov"));
        // A copy, because the finished edit replaces the draft movie and the shared clip must stay
        // ten seconds long for other tests. QFile::copy neither makes folders nor overwrites, so
        // the folder must exist by now and hold no video.mov.
        QVERIFY(QFile::copy(work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true}), draftMovie));
        {
            // The end of this scope destroys the editor, which stands for the app's end. Only the
            // rider's cancel is awaited first; in the other rows the editor goes without its
            // rendering having been awaited.
            VideoEditorModel editor;
            editor.setRenderFolder(folder);
            editor.setSource(QUrl::fromLocalFile(draftMovie));
            awaitTask(editor.loading(), 30'000);
            editor.setStart(2.0);
            editor.setEnd(8.0);
            editor.setSpeed(1.5);
            editor.setFilterRaw(QStringLiteral("mono"));
            editor.finish();
            QVERIFY(editor.exporting());
            if (end == QLatin1String("rider")) {
                editor.cancelExport();
                awaitTask(editor.rendering(), 60'000);
            }
        }
        // Comes before anything is read from the folder, so that the checks below do not race
        // writes still under way.
        finishPendingWork();
        QVERIFY(DraftDisk::idle());
        // The draft movie is a .mov, so it does not appear in this listing; an .mp4 here would be
        // a leftover of the cut-off rendering.
        const QStringList renderings = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
        QCOMPARE(renderings, QStringList());
        QVERIFY(std::abs(probeMovie(draftMovie).durationSeconds - 10) < 0.2);
        const std::optional<PendingEdit> pending = ComposerDraft::pendingEditIn(folder);
        if (end == QLatin1String("rider")) {
            QVERIFY2(!pending, "an edit the rider took back is not rendered again");
            return;
        }
        QVERIFY2(pending, "the rider's choices are the draft's");
        QCOMPARE(pending->start, 2.0);
        QCOMPARE(pending->end, 8.0);
        QCOMPARE(pending->speed, 1.5);
        QCOMPARE(pending->filter, QStringLiteral("mono"));
        // The source is stored as a bare file name within the draft folder, not as a full path, so
        // it stays valid if the folder's absolute path changes.
        QCOMPARE(pending->source, QStringLiteral("video.mov"));
        if (end == QLatin1String("movie"))
            QVERIFY(QFile::remove(draftMovie));

        // The next start.
        PendingEditRenderer renderer;
        QList<ComposerDraft::StoredVideo> outcomes;
        // Connected before resume, so that an outcome sent early is not missed.
        connect(&renderer, &PendingEditRenderer::ended, this,
                [&outcomes](const QString &, const ComposerDraft::StoredVideo &outcome) { outcomes.append(outcome); });
        renderer.resume(uid);
        QVERIFY(renderer.isRendering(uid));
        // Asked again while it renders, it renders once.
        renderer.resume(uid);
        awaitTask(renderer.finished(), 120'000);
        // One outcome after two calls of resume shows that the second call started nothing.
        QCOMPARE(outcomes.size(), 1);
        // The stored edit goes after a failure as well as after a success; if a failed one stayed,
        // the next start would try it again.
        QVERIFY(!ComposerDraft::pendingEditIn(folder));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files), QStringList());
        if (end == QLatin1String("movie")) {
            QCOMPARE(outcomes.first().outcome, ComposerDraft::StoredVideo::Outcome::failed);
            return;
        }
        QCOMPARE(outcomes.first().outcome, ComposerDraft::StoredVideo::Outcome::stored);
        // The result takes over the path of the unedited movie, which is why the listing above has
        // no .mp4 even after a success.
        QCOMPARE(outcomes.first().path, draftMovie);
        // Six seconds at one and a half times the speed.
        const double seconds = probeMovie(draftMovie).durationSeconds;
        QVERIFY2(std::abs(seconds - 4.0) < 0.3, qPrintable(QString::number(seconds)));
    }

    void failuresNameTheirCauseAndLeaveNoFile()
    {
        // Three sources that cannot be edited, in two kinds of failure: a text file ends as
        // exportFailed, while a sound file and a photo, which can be read but hold no movie, end
        // as noVideoTrack.
        const QString notes = work.clipPath(QStringLiteral("notes.mov"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no movie");
        file.close();
        try {
            render(notes, {0, 1, 1.0, VideoFilter::none});
            // Reached only when render returns normally. An exception of another type is not
            // caught here and fails the test too.
            QFAIL("a text file rendered");
        } catch (const VideoEditorError &error) {
            QCOMPARE(error.kind(), VideoEditorError::Kind::exportFailed);
        }
        const QString sound = work.clipPath(QStringLiteral("tone.m4a"));
        // Makes one second of a tone without any picture. The -y lets ffmpeg overwrite an existing
        // file instead of stopping to ask.
        QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                     QStringLiteral("sine=duration=1"), sound});
        try {
            render(sound, {0, 1, 1.0, VideoFilter::none});
            QFAIL("a sound file rendered");
        } catch (const VideoEditorError &error) {
            QCOMPARE(error.kind(), VideoEditorError::Kind::noVideoTrack);
        }
        // A photo is a single picture, no movie.
        const QString photo = work.clipPath(QStringLiteral("photo.jpg"));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(photo, "JPEG"));
        // FFmpeg presents a JPEG as a video stream of one frame, so the probe has to tell a still
        // picture from a movie.
        QVERIFY(!probeMovie(photo).hasVideo);
        try {
            render(photo, {0, 1, 1.0, VideoFilter::none});
            QFAIL("a photo rendered");
        } catch (const VideoEditorError &error) {
            QCOMPARE(error.kind(), VideoEditorError::Kind::noVideoTrack);
        }
        // Counted once after all three failures, so a leftover of any of them shows. The sources
        // themselves lie in the clips' folder and do not count.
        QCOMPARE(work.temporaryFiles(), 0);
    }

    void aFailedRenderingReachesTheEditorWithTheEditKept()
    {
        // The app links the picture cache's background helper beside the composer's own: a failed
        // rendering must come back to the editor whichever of them the linker keeps.
        QCOMPARE(awaitTask(textThroughPictureCacheWork(QStringLiteral("linked"))), QStringLiteral("linked"));
        // Made in a file of its own instead of through work.clip, because this test removes it and
        // a shared clip would then be missing for others.
        const QString source = work.clipPath(QStringLiteral("vanishing.mp4"));
        QVERIFY(movieclips::make(source, {.seconds = 6, .withSound = false}));
        VideoEditorModel editor;
        editor.setSource(QUrl::fromLocalFile(source));
        awaitTask(editor.loading(), 30'000);
        editor.setStart(1.0);
        editor.setEnd(4.0);
        editor.setSpeed(1.5);
        editor.setFilterRaw(QStringLiteral("warm"));
        // The movie goes while the editor is open: the rendering cannot read it.
        QVERIFY(QFile::remove(source));
        QSignalSpy done(&editor, &VideoEditorModel::done);
        // (rendering, failed) at each change; a rendering that fails at once may end inside finish().
        QList<std::pair<bool, bool>> states;
        // The state is read as the signal arrives, so the model must have set both values by then.
        // If failed were set only after the signal, the last entry would be (false, false).
        connect(&editor, &VideoEditorModel::exportingChanged, this,
                [&] { states.append({editor.exporting(), editor.failed()}); });

        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Emptied for each attempt, so the second must give the same two entries. A failure
            // that was not cleared would make it begin with (true, true).
            states.clear();
            editor.finish();
            awaitTask(editor.rendering(), 60'000);
            // Trying again clears the earlier failure while it renders.
            const QList<std::pair<bool, bool>> renderedThenFailed{{true, false}, {false, true}};
            QCOMPARE(states, renderedThenFailed);
            QCOMPARE(done.size(), 0);
            // The range, speed and filter outlive the failure and Done stays available, so the
            // rider can try again without choosing anew.
            QCOMPARE(editor.start(), 1.0);
            QCOMPARE(editor.end(), 4.0);
            QCOMPARE(editor.speed(), 1.5);
            QCOMPARE(editor.filterRaw(), QStringLiteral("warm"));
            QVERIFY(editor.canFinish());
            QCOMPARE(work.temporaryFiles(), 0);
        }
    }

    void aCancelledRenderingLeavesNoFileAndNoFailure()
    {
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        VideoEditorModel editor;
        editor.setSource(QUrl::fromLocalFile(source));
        awaitTask(editor.loading(), 30'000);
        QSignalSpy done(&editor, &VideoEditorModel::done);
        editor.finish();
        QVERIFY(editor.exporting());
        editor.cancelExport();
        awaitTask(editor.rendering(), 60'000);
        // A cancel is neither a success nor a failure: the rider asked for it, so no error is
        // raised and no movie is handed on.
        QVERIFY(!editor.exporting());
        QVERIFY(!editor.failed());
        QCOMPARE(done.size(), 0);
        QCOMPARE(work.temporaryFiles(), 0);
    }

    void theEditorOpensOnTheWholeMovie()
    {
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        VideoEditorModel editor;
        // The labels below are compared as German text, so the language is set before the first
        // one is read. Without a movie the range reads 0 to 1 s.
        work.platform().setLanguage(QStringLiteral("de"));
        QCOMPARE(editor.trimLabel(), QStringLiteral("Ausschnitt 0:00 – 0:01"));
        QVERIFY(!editor.canFinish());
        editor.setSource(QUrl::fromLocalFile(source));
        awaitTask(editor.loading(), 30'000);
        // A file's length can differ from ten seconds by a frame or some padded sound, so the end
        // is compared with the model's own duration and not with 10.
        QVERIFY(std::abs(editor.duration() - 10.0) < 0.1);
        QCOMPARE(editor.start(), 0.0);
        QCOMPARE(editor.end(), editor.duration());
        QCOMPARE(editor.trimLabel(), QStringLiteral("Ausschnitt 0:00 – 0:10"));
        QCOMPARE(editor.speed(), 1.0);
        QCOMPARE(editor.filterRaw(), QStringLiteral("none"));
        QVERIFY(editor.canFinish());

        QSignalSpy done(&editor, &VideoEditorModel::done);
        editor.setStart(2.0);
        editor.setEnd(4.0);
        editor.setSpeed(2.0);
        editor.setFilterRaw(QStringLiteral("warm"));
        editor.finish();
        // While it renders, the choices stay as they are.
        editor.setSpeed(0.5);
        editor.setFilterRaw(QStringLiteral("cool"));
        QCOMPARE(editor.speed(), 2.0);
        QCOMPARE(editor.filterRaw(), QStringLiteral("warm"));
        QVERIFY(!editor.canFinish());
        awaitTask(editor.rendering(), 60'000);
        QCOMPARE(done.size(), 1);
        const MovieProbe probe = probeMovie(done.at(0).at(0).toUrl().toLocalFile());
        // Seconds 2 to 4 at twice the speed last 1 s. Had the later speed of 0.5 reached the
        // rendering, it would be 4 s.
        QVERIFY(std::abs(probe.durationSeconds - 1.0) < 0.2);
    }

    void tapsOnTheEditorNeverReachTheScreenBelow()
    {
        // The editor covers the composer, which lies over the feed: a tap on the editor's Done or on
        // an empty part of it must not also press what lies there below (the feed's messages button
        // sits under Done, and opening it closed the composer with the rendering).
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The MouseArea is declared before the editor and so lies beneath it; a click the editor
        // lets through raises tapsBelow. The movie's address is percent-encoded, so a quote in its
        // path does not end the QML string.
        component.setData("import QtQuick\n"
                          "import Quillmere.Composer\n"
                          "Item {\n"
                          "    width: 390; height: 844\n"
                          "    property int tapsBelow: 0\n"
                          "    MouseArea { anchors.fill: parent; onClicked: parent.tapsBelow += 1 }\n"
                          "    VideoEditorView { objectName: \"editor\"; anchors.fill: parent; livePreview: false; source: \""
                              + QUrl::fromLocalFile(source).toEncoded() + "\" }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/editorOverScreen.qml")));
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(screen, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(390, 844);
        // This sets the visual parent only; the unique_ptr goes on owning the item.
        screen->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *editor = screen->findChild<QQuickItem *>(QStringLiteral("editor"));
        QVERIFY(editor);
        auto *model = editor->property("model").value<VideoEditorModel *>();
        QVERIFY(model);
        awaitTask(model->loading(), 30'000);
        // Done has to be available before it is tapped, or the tap would start no rendering.
        QVERIFY(model->canFinish());
        QSignalSpy done(model, &VideoEditorModel::done);

        const auto tapAt = [&](QPointF point) {
            QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
        };
        tapAt(QPointF(195, 250));
        auto *doneButton = editor->findChild<QQuickItem *>(QStringLiteral("editorDone"));
        QVERIFY(doneButton);
        // The button's centre is mapped to the scene, so the tap follows the button when the
        // layout changes.
        tapAt(doneButton->mapToScene(QPointF(doneButton->width() / 2, doneButton->height() / 2)));
        awaitTask(model->rendering(), 60'000);
        // Exactly one done shows that the tap hit the button; a count of 0 below would prove
        // little if it had missed.
        QCOMPARE(done.size(), 1);
        QCOMPARE(screen->property("tapsBelow").toInt(), 0);
    }

    void theSlidersKeepARangeOfASecondWhereTheMovieAllows()
    {
        const QString source = work.clip(QStringLiteral("ten.mp4"), {.seconds = 10, .withSound = true});
        VideoEditorModel editor;
        editor.setSource(QUrl::fromLocalFile(source));
        awaitTask(editor.loading(), 30'000);
        const double length = editor.duration();

        // The start dragged near the end moves the end to the movie's end, not beyond.
        editor.setStart(length - 0.5);
        // For a length of 10 the start of 9.5 asks for an end of 10.5, which stops at 10. Only
        // half a second is left, so Done is not available.
        editor.startSliderEdited();
        QCOMPARE(editor.end(), length);
        QVERIFY(!editor.canFinish());

        // The end dragged near the beginning moves the start to 0, never below.
        editor.setStart(0);
        editor.setEnd(0.4);
        // An end of 0.4 would put the start at -0.6; it stops at 0, and the 0.4 s left are again
        // too short.
        editor.endSliderEdited();
        QCOMPARE(editor.start(), 0.0);
        QVERIFY(!editor.canFinish());

        editor.setEnd(5.0);
        editor.setStart(4.5);
        // Here there is room: the end moves from 5.0 to 4.5 + 1 = 5.5, and a range of exactly one
        // second is enough for Done.
        editor.startSliderEdited();
        QCOMPARE(editor.end(), 5.5);
        QVERIFY(editor.canFinish());
    }

    void theSpeedsReadAlikeInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("English") << QStringLiteral("en");
    }
    void theSpeedsReadAlikeInBothLanguages()
    {
        QFETCH(QString, language);
        work.platform().setLanguage(language);
        QStringList labels;
        QList<double> values;
        for (const QVariant &speed : VideoEditorModel().speeds()) {
            labels.append(speed.toMap().value(QStringLiteral("label")).toString());
            values.append(speed.toMap().value(QStringLiteral("value")).toDouble());
        }
        // The decimal comma is expected for English too, so these labels must not follow the
        // language's own number format.
        QCOMPARE(labels, QStringList({QStringLiteral("0,5×"), QStringLiteral("1×"), QStringLiteral("1,5×"), QStringLiteral("2×")}));
        QCOMPARE(values, QList<double>({0.5, 1.0, 1.5, 2.0}));
    }

    void timesReadAsMinutesAndSeconds()
    {
        // Fractions are cut, not rounded: 75.9 s is 1 minute and 15.9 s and reads 1:15, not 1:16.
        // Seconds take two digits, minutes as many as they need.
        QCOMPARE(VideoEditorModel::timeText(75.9), QStringLiteral("1:15"));
        QCOMPARE(VideoEditorModel::timeText(0.0), QStringLiteral("0:00"));
        QCOMPARE(VideoEditorModel::timeText(600.0), QStringLiteral("10:00"));
    }

    void filterRawValuesParseExactly()
    {
        // Goes through allCases, so a filter added there is covered as well: its raw value must
        // parse back to the same filter.
        for (VideoFilter filter : VideoFilters::allCases())
            QCOMPARE(VideoFilters::fromRawValue(VideoFilters::rawValue(filter)), filter);
        // Parsing minds upper and lower case, and an unknown text gives no filter instead of
        // falling back to none.
        QVERIFY(!VideoFilters::fromRawValue(QStringLiteral("Warm")));
        QVERIFY(!VideoFilters::fromRawValue(QString()));
    }
};

QUILLMERE_TEST_MAIN(VideoEditorTest)
#include "VideoEditorTest.moc"
