#include "../ScreenRegistry.h"
#include "FeedFixture.h"

#include "sheet/CreatePostSheet.h"
#include "FeedScreenState.h"
#include "editor/VideoEditorModel.h"
#include "drafts/ComposerFolders.h"

#include "session/AuthViewModel.h"

#include "Platform.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
namespace SCREENS_FILE {

const QUrl sheetView(QStringLiteral("qrc:/qt/qml/Quillmere/Composer/sheet/qml/CreatePostSheetView.qml"));
const QUrl editorView(QStringLiteral("qrc:/qt/qml/Quillmere/Composer/editor/qml/VideoEditorView.qml"));

// The composer's drafts and movies of every picture, removed when the renderer ends.
QTemporaryDir &composerRenderFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A ten-second movie of a test picture and a tone, made once.
QString renderClip()
{
    const QString path = QDir(composerRenderFolder().path()).filePath(QStringLiteral("ride.mp4"));
    if (!QFileInfo::exists(path))
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=90x160:rate=5:duration=10"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return path;
}

QString roadPhoto()
{
    const QString path = QDir(composerRenderFolder().path()).filePath(QStringLiteral("road.jpg"));
    if (!QFileInfo::exists(path))
        feedfixture::roadPicture(QSize(1200, 900), QColor(0x6c, 0x9f, 0xd8), QColor(0xf3, 0xc9, 0x8b), 380)
            .save(path, "JPEG", 90);
    return path;
}

// Lena signed in, with the composer's files in a folder of the renderer. The sheet opens in the
// video kind; `prepare` fills it in.
QVariantMap composerWith(RenderContext &context, const std::function<void(CreatePostSheet &)> &prepare)
{
    const QString folder = QDir(composerRenderFolder().path()).filePath(context.language + (context.dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    QDir().mkpath(folder);
    ComposerFolders::current().applicationSupport = folder;
    ComposerFolders::current().temporary = folder;
    feedfixture::signIn(context.platform);
    auto *screen = new FeedScreenState(&Platform::current().shared<AuthViewModel>());
    auto *sheet = new CreatePostSheet(screen);
    sheet->setFeed(screen->feed());
    sheet->open(QStringLiteral("E_SCOOTER"));
    // The draft an earlier picture left, and the copy of a picked picture that the sheet shows,
    // come from a worker: each picture waits for them, whatever the worker's pace.
    const auto settle = [sheet] {
        waitForFixture([sheet] { return !sheet->isLoadingDraft() && !(sheet->imageData() && sheet->imageSource().isEmpty()); },
                       10'000);
    };
    settle();
    prepare(*sheet);
    settle();
    return {{QStringLiteral("screen"), QVariant::fromValue(screen)}, {QStringLiteral("sheet"), QVariant::fromValue(sheet)}};
}

const ScreenRegistration emptyVideo({
    QStringLiteral("composer-video"),
    sheetView,
    [](RenderContext &context) { return composerWith(context, [](CreatePostSheet &) {}); },
});

const ScreenRegistration pickedVideo({
    QStringLiteral("composer-video-picked"),
    sheetView,
    [](RenderContext &context) {
        return composerWith(context, [](CreatePostSheet &sheet) {
            awaitFixture(sheet.loadPickedVideoTask(renderClip()));
            sheet.setCaption(QStringLiteral("Feierabendrunde am Deich #EScooter"));
        });
    },
});

// A photo picked as the video: refused, with the message under the picker.
const ScreenRegistration refusedVideo({
    QStringLiteral("composer-video-refused"),
    sheetView,
    [](RenderContext &context) {
        return composerWith(context, [](CreatePostSheet &sheet) {
            awaitFixture(sheet.loadPickedVideoTask(roadPhoto()));
            sheet.setCaption(QStringLiteral("Feierabendrunde am Deich #EScooter"));
        });
    },
});

const ScreenRegistration overLimit({
    QStringLiteral("composer-caption-over-limit"),
    sheetView,
    [](RenderContext &context) {
        return composerWith(context, [](CreatePostSheet &sheet) {
            sheet.setKindRaw(QStringLiteral("Text"));
            sheet.setCaption(QStringLiteral("Heute 60 km an der Küste entlang, mit Rückenwind bis zum Leuchtturm und "
                                            "danach gegen den Wind zurück. #Tour #Küste #Wind #Akku"));
            sheet.setKindRaw(QStringLiteral("Video"));
        });
    },
});

const ScreenRegistration image({
    QStringLiteral("composer-image"),
    sheetView,
    [](RenderContext &context) {
        return composerWith(context, [](CreatePostSheet &sheet) {
            sheet.setKindRaw(QStringLiteral("Bild"));
            awaitFixture(sheet.loadPickedImageTask(QUrl::fromLocalFile(roadPhoto())));
            sheet.setCaption(QStringLiteral("Neue Reifen, neues Glück."));
        });
    },
});

const ScreenRegistration text({
    QStringLiteral("composer-text"),
    sheetView,
    [](RenderContext &context) {
        return composerWith(context, [](CreatePostSheet &sheet) {
            sheet.setKindRaw(QStringLiteral("Text"));
            sheet.setCaption(QStringLiteral("Wer kennt eine gute Werkstatt für Simson-Motoren in Leipzig?"));
        });
    },
});

// The editor on a ten-second movie with a range from 2 s to 7.5 s, twice the speed and the warm filter.
const ScreenRegistration editor({
    QStringLiteral("video-editor"),
    editorView,
    [](RenderContext &context) {
        composerWith(context, [](CreatePostSheet &) {});
        const QString clip = renderClip();
        auto *model = new VideoEditorModel(&Platform::current().shared<AuthViewModel>());
        model->setSource(QUrl::fromLocalFile(clip));
        awaitFixture(model->loading());
        model->setStart(2.0);
        model->setEnd(7.5);
        model->setSpeed(2.0);
        model->setFilterRaw(QStringLiteral("warm"));
        return QVariantMap{{QStringLiteral("source"), QUrl::fromLocalFile(clip)},
                           {QStringLiteral("model"), QVariant::fromValue(model)},
                           {QStringLiteral("livePreview"), false}};
    },
});

// The editor after a rendering failed (the movie went while the editor was open): the failure text
// over the rider's kept choices, done enabled for another try.
const ScreenRegistration editorFailed({
    QStringLiteral("video-editor-failed"),
    editorView,
    [](RenderContext &context) {
        composerWith(context, [](CreatePostSheet &) {});
        const QString clip = renderClip();
        const QString vanishing = QDir(ComposerFolders::current().temporary).filePath(QStringLiteral("vanishing.mp4"));
        QFile::remove(vanishing);
        QFile::copy(clip, vanishing);
        auto *model = new VideoEditorModel(&Platform::current().shared<AuthViewModel>());
        model->setSource(QUrl::fromLocalFile(vanishing));
        awaitFixture(model->loading());
        model->setStart(1.0);
        model->setEnd(4.0);
        model->setSpeed(1.5);
        model->setFilterRaw(QStringLiteral("warm"));
        QFile::remove(vanishing);
        model->finish();
        awaitFixture(model->rendering());
        return QVariantMap{{QStringLiteral("source"), QUrl::fromLocalFile(clip)},
                           {QStringLiteral("model"), QVariant::fromValue(model)},
                           {QStringLiteral("livePreview"), false}};
    },
});

} // namespace SCREENS_FILE
} // namespace
