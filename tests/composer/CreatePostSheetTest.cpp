#include "../feed/screens/ScreenFixtures.h"
#include "MovieClips.h"
#include "TestRunner.h"

#include "ComposerPublisher.h"
#include "CreatePostSheet.h"
#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/DraftDisk.h"
#include "core/WorkerPool.h"
#include "drafts/DraftFileWriter.h"
#include "drafts/OwnerOnlyFiles.h"
#include "drafts/TemporaryMovies.h"

#include "Platform.h"
#include "core/PendingWork.h"
#include "pickers/PickedPhoto.h"
#include "session/AuthViewModel.h"
#include "testing/HeldWorkers.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

using namespace screenfixtures;

namespace {

// What the composer handed to the feed.
struct PublishCall
{
    QString kind; // "video" or "post"
    QString path;
    QByteArray movieBytes;
    QString category;
    PostType type = PostType::text;
    QString text;
    std::optional<QByteArray> image;
    QString uid;
    quint64 draftVersion = 0;
};

class RecordingPublisher final : public ComposerPublisher
{
public:
    explicit RecordingPublisher(QList<PublishCall> &calls) : m_calls(calls) {}

    void uploadVideo(const QString &path, VehicleCategory category, const QString &caption, const User &user,
                     quint64 draftVersion) override
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        m_calls.append({QStringLiteral("video"), path, file.readAll(), category.rawValue(), PostType::text, caption,
                        std::nullopt, user.uid, draftVersion});
    }
    void createPost(VehicleCategory category, PostType type, const QString &text,
                    const std::optional<QByteArray> &imageJpeg, const User &user, quint64 draftVersion) override
    {
        m_calls.append(
            {QStringLiteral("post"), {}, {}, category.rawValue(), type, text, imageJpeg, user.uid, draftVersion});
    }
    qint64 maxVideoSeconds(const User &) const override { return 90; }

private:
    QList<PublishCall> &m_calls;
};

// The file system's number of the file at `path`: two names of one file share it. 0 when none.
ino_t fileNumberOf(const QString &path)
{
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A JPEG of `size` with an Exif block carrying a position, as a phone's camera writes one.
QByteArray cameraJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    const QByteArray exifBody = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("GPS 52.52N 13.40E");
    QByteArray segment("\xFF\xE1", 2);
    const int length = exifBody.size() + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exifBody);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

// The composer sheet: the caption as the rider types it, per-account drafts, picking, publishing
// through the feed (a copy of the movie, the sheet closing), and its texts.
class CreatePostSheetTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<QTemporaryDir> support;
    std::unique_ptr<QTemporaryDir> temporary;
    QTemporaryDir clips;
    QList<PublishCall> calls;
    QString me;

    // A sheet opened while its draft is still being read.
    std::unique_ptr<CreatePostSheet> openSheetLoading()
    {
        auto sheet = std::make_unique<CreatePostSheet>();
        sheet->setPublisher(std::make_unique<RecordingPublisher>(calls));
        sheet->open(QStringLiteral("MOPED"));
        return sheet;
    }

    // A sheet opened, with its draft shown.
    std::unique_ptr<CreatePostSheet> openSheet()
    {
        auto sheet = openSheetLoading();
        waitFor([&sheet] { return !sheet->isLoadingDraft(); }, 10'000);
        return sheet;
    }

    static bool draftShown(const std::unique_ptr<CreatePostSheet> &sheet)
    {
        return waitFor([&sheet] { return !sheet->isLoadingDraft(); }, 10'000);
    }

    static bool previewShown(const std::unique_ptr<CreatePostSheet> &sheet)
    {
        return waitFor([&sheet] { return !sheet->imageSource().isEmpty(); }, 10'000);
    }

    QString movieClip()
    {
        const QString path = QDir(clips.path()).filePath(QStringLiteral("clip.mp4"));
        if (!QFileInfo::exists(path))
            movieclips::make(path, {.seconds = 1, .withSound = false});
        return path;
    }

    QString writeClipFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(clips.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QStringList temporaryFiles() const { return QDir(temporary->path()).entryList(QDir::Files); }

    // The temporary files once those let go are removed (on a worker) and those asked for written.
    QStringList temporaryFilesOnceSettled(const QStringList &expected = {}) const
    {
        waitFor([this, &expected] { return temporaryFiles() == expected; }, 10'000);
        return temporaryFiles();
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        support = std::make_unique<QTemporaryDir>();
        temporary = std::make_unique<QTemporaryDir>();
        ComposerFolders::current().applicationSupport = support->path();
        ComposerFolders::current().temporary = temporary->path();
        p.setLanguage(QStringLiteral("de"));
        calls.clear();
        me = signInRider(p);
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void opensInTheVideoKindWithTheDefaultCategory()
    {
        auto sheet = openSheet();
        QCOMPARE(sheet->kindRaw(), QStringLiteral("Video"));
        QCOMPARE(sheet->category(), QStringLiteral("MOPED"));
        QCOMPARE(sheet->selectionLabel(), QStringLiteral("Video auswählen"));
        QCOMPARE(sheet->captionPlaceholder(), QStringLiteral("Videotitel (Pflicht, max. 80 Zeichen)"));
        QVERIFY(sheet->maxLengthHint().contains(QStringLiteral("90")));
        QVERIFY(!sheet->canSubmit());
        sheet->setKindRaw(QStringLiteral("Text"));
        QCOMPARE(sheet->captionPlaceholder(), QStringLiteral("Was gibt’s Neues?"));
        QCOMPARE(sheet->selectionLabel(), QString());
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(sheet->captionPlaceholder(), QStringLiteral("What's new?"));
    }

    void typingPastEightyCharactersCutsAVideoTitle()
    {
        auto sheet = openSheet();
        QSignalSpy changed(sheet.get(), &CreatePostSheet::captionChanged);
        sheet->setCaption(QString(80, u'x'));
        QCOMPARE(sheet->captionLength(), 80);
        sheet->setCaption(QString(81, u'x'));
        QCOMPARE(sheet->caption(), QString(80, u'x'));
        // The field is told to take the cut text back.
        QCOMPARE(changed.size(), 2);
    }

    void anOverLongTextStaysWholeWhenTheKindBecomesVideo()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Text"));
        sheet->setCaption(QString(100, u'y'));
        QVERIFY(sheet->canSubmit());
        sheet->setKindRaw(QStringLiteral("Video"));
        QCOMPARE(sheet->captionLength(), 100);
        QVERIFY(!sheet->canSubmit());
        sheet->setCaption(sheet->caption() + u'z');
        QCOMPARE(sheet->captionLength(), 80);
    }

    // A disabled publish button says why, for every title rule it can break; a title the rules
    // accept, and the kinds without title rules, say nothing.
    void aTitleThatHoldsThePostBackSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a title over 80 characters") << "Video" << QString(126, u'y')
                                                    << "The title is longer than 80 characters. Shorten it to publish.";
        QTest::newRow("four hashtags") << "Video" << "Tour #a #b #c #d"
                                       << "The title has more than 3 hashtags. Remove some to publish.";
        QTest::newRow("exactly 80 characters and 3 hashtags") << "Video" << "#a #b #c" + QString(72, u'y') << "";
        QTest::newRow("a long text post") << "Text" << QString(126, u'y') << "";
    }

    void aTitleThatHoldsThePostBackSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, problem);
        p.setLanguage(QStringLiteral("en"));
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Text"));
        sheet->setCaption(caption);
        sheet->setKindRaw(kind);
        QCOMPARE(sheet->captionProblem(), problem);
        if (!problem.isEmpty())
            QVERIFY(!sheet->canSubmit());
    }

    void aChangeOfKindClearsTheMessageAndKeepsTheMedia()
    {
        auto sheet = openSheet();
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("broken.jpg"), "no picture"))), 10'000);
        QCOMPARE(sheet->errorText(), QStringLiteral("Das Bild konnte nicht geladen werden."));
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        QCOMPARE(sheet->errorText(), QString());
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(QDir(clips.path()).filePath(QStringLiteral("missing.jpg")))), 10'000);
        QVERIFY(sheet->errorText().startsWith(QStringLiteral("Laden fehlgeschlagen: ")));
        sheet->setKindRaw(QStringLiteral("Bild"));
        QCOMPARE(sheet->errorText(), QString());
        sheet->setKindRaw(QStringLiteral("Video"));
        QVERIFY(!sheet->videoPath().isEmpty());
    }

    void aPickedImageIsScaledDownWithoutItsMetadata()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Bild"));
        const QString photo = writeClipFile(QStringLiteral("photo.jpg"), cameraJpeg(QSize(4032, 3024)));
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(photo)), 60'000);
        const QByteArray jpeg = sheet->imageData().value_or(QByteArray());
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader reader(&buffer, "jpeg");
        QCOMPARE(reader.size(), QSize(1600, 1200));
        QVERIFY(!jpeg.contains("Exif"));
        QVERIFY(!jpeg.contains("GPS"));
        QCOMPARE(sheet->selectionLabel(), QStringLiteral("Bild ausgewählt – tippen zum Ändern"));
        // The draft holds the scaled picture.
        QVERIFY(draftWritesEnded());
        QCOMPARE(ComposerDraft::image(me), jpeg);
    }

    void thePickedPictureIsShownFromACopyOfItsOwn()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Bild"));
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("a.jpg"), cameraJpeg(QSize(90, 60))))),
                  10'000);
        QVERIFY(previewShown(sheet));
        const QString first = sheet->imageSource().toLocalFile();
        QVERIFY(TemporaryMovies::isTemporaryName(QFileInfo(first).fileName()));
        QCOMPARE(temporaryFilesOnceSettled({QFileInfo(first).fileName()}), QStringList{QFileInfo(first).fileName()});
        QFile shown(first);
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(shown.readAll(), sheet->imageData().value_or(QByteArray()));

        // Another picture gets a new name (the view caches by address), and the earlier copy goes.
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("b.jpg"), cameraJpeg(QSize(60, 90))))),
                  10'000);
        QVERIFY(waitFor([&sheet, &first] { return !sheet->imageSource().isEmpty() && sheet->imageSource().toLocalFile() != first; },
                        10'000));
        const QString second = sheet->imageSource().toLocalFile();
        QCOMPARE(temporaryFilesOnceSettled({QFileInfo(second).fileName()}), QStringList{QFileInfo(second).fileName()});

        // A restored draft is shown from a copy too; the sheet's end removes it.
        sheet.reset();
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        sheet = openSheet();
        QVERIFY(previewShown(sheet));
        QVERIFY(sheet->imageSource().isLocalFile());
        sheet.reset();
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
    }

    void theImageLoadThatEndsLastDecides()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Bild"));
        auto photos = std::make_unique<FixturePhotoSource>(QByteArray());
        photos->setPhoto(QUrl(QStringLiteral("file:///slow.jpg")), cameraJpeg(QSize(300, 200)), 500);
        photos->setPhoto(QUrl(QStringLiteral("file:///quick.jpg")), cameraJpeg(QSize(120, 80)), 100);
        PhotoPicker::current().setSource(std::move(photos));
        const auto pickedSize = [&sheet] {
            QBuffer buffer;
            buffer.setData(sheet->imageData().value_or(QByteArray()));
            return QImageReader(&buffer, "jpeg").size();
        };
        TaskProbe<void> slow(sheet->loadPickedImageTask(QUrl(QStringLiteral("file:///slow.jpg"))));
        TaskProbe<void> quick(sheet->loadPickedImageTask(QUrl(QStringLiteral("file:///quick.jpg"))));
        QVERIFY(sheet->isLoadingMedia());

        p.clock->advance(100);
        QVERIFY(quick.waitDone(30'000));
        QCOMPARE(pickedSize(), QSize(120, 80));
        // The slower pick still runs: publishing waits for it.
        QVERIFY(sheet->isLoadingMedia());
        QVERIFY(!sheet->canSubmit());

        p.clock->advance(400);
        QVERIFY(slow.waitDone(30'000));
        QVERIFY(!sheet->isLoadingMedia());
        QCOMPARE(pickedSize(), QSize(300, 200));
        QVERIFY(draftWritesEnded());
        QCOMPARE(ComposerDraft::image(me), sheet->imageData());
        QVERIFY(sheet->canSubmit());
    }

    void publishingAVideoHandsOverACopyAndCloses()
    {
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        const QString draft = *ComposerDraft::video(me);
        QCOMPARE(sheet->videoPath(), draft);
        // The picked copy went once the draft had its own.
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        sheet->setCaption(QStringLiteral("  Abendrunde #EScooter \n"));
        sheet->setCategory(QStringLiteral("E_BIKE"));
        QVERIFY(sheet->canSubmit());
        sheet->submit();

        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        QCOMPARE(calls.size(), 1);
        const PublishCall &call = calls.first();
        QCOMPARE(call.kind, QStringLiteral("video"));
        QVERIFY(call.path != draft);
        QVERIFY(QFileInfo(call.path).fileName().startsWith(QStringLiteral("upload-")));
        QVERIFY(call.path.endsWith(QStringLiteral(".mov")));
        QCOMPARE(call.movieBytes.size(), QFileInfo(draft).size());
        QCOMPARE(call.text, QStringLiteral("Abendrunde #EScooter"));
        QCOMPARE(call.category, QStringLiteral("E_BIKE"));
        QCOMPARE(call.uid, me);
        QCOMPARE(closed.size(), 1);
        // The draft stays until the feed has published.
        QVERIFY(QFileInfo::exists(draft));
    }

    void publishingPostsPassesTheirKindAndCloses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("withImage");
        QTest::newRow("a text post, trimmed") << "Text" << "\n Hallo Welt  " << "Hallo Welt" << false;
        QTest::newRow("an image with blanks only is sent with an empty text") << "Bild" << "   " << "" << true;
    }
    void publishingPostsPassesTheirKindAndCloses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, sent);
        QFETCH(bool, withImage);
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        sheet->setKindRaw(kind);
        if (withImage)
            awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("small.jpg"), cameraJpeg(QSize(120, 80))))),
                      10'000);
        sheet->setCaption(caption);
        sheet->submit();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().kind, QStringLiteral("post"));
        QCOMPARE(calls.first().type, withImage ? PostType::image : PostType::text);
        QCOMPARE(calls.first().text, sent);
        QCOMPARE(calls.first().image.has_value(), withImage);
        QCOMPARE(closed.size(), 1);
    }

    void aDraftThatCannotBeCopiedForUploadKeepsTheSheetOpen()
    {
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        sheet->setCaption(QStringLiteral("Titel"));
        QFile::remove(sheet->videoPath());
        sheet->submit();
        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        QCOMPARE(sheet->errorText(), QStringLiteral("Entwurf konnte nicht geöffnet werden."));
        // Told by the publish button, not by the picker.
        QVERIFY(!sheet->errorConcernsMedia());
        QVERIFY(calls.isEmpty());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
    }

    void theDraftComesBackForItsAccountOnly()
    {
        // Another account's draft on the same device.
        ComposerDraft::saveCaption(QStringLiteral("mara-uid"), QStringLiteral("Entwurf von Mara"));
        ComposerDraft::saveImage(QStringLiteral("mara-uid"), cameraJpeg(QSize(40, 30)));
        {
            auto sheet = openSheet();
            QCOMPARE(sheet->caption(), QString());
            QVERIFY(!sheet->imageData());
            sheet->setKindRaw(QStringLiteral("Text"));
            sheet->setCategory(QStringLiteral("E_BIKE"));
            sheet->setCaption(QStringLiteral("Entwurf von Lena"));
            awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
            sheet->close();
        }
        auto again = openSheet();
        QCOMPARE(again->caption(), QStringLiteral("Entwurf von Lena"));
        QCOMPARE(again->videoPath(), *ComposerDraft::video(me));
        // The kind and the category are not kept.
        QCOMPARE(again->kindRaw(), QStringLiteral("Video"));
        QCOMPARE(again->category(), QStringLiteral("MOPED"));
        QCOMPARE(ComposerDraft::caption(QStringLiteral("mara-uid")), QStringLiteral("Entwurf von Mara"));
        QVERIFY(!ComposerDraft::video(QStringLiteral("mara-uid")));
    }

    void aFileWithoutAVideoTrackIsRefusedAndTheMovieKept_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("a photo picked earlier") << QStringLiteral("photo.jpg");
        QTest::newRow("a sound file") << QStringLiteral("tone.m4a");
        QTest::newRow("text named like a movie") << QStringLiteral("notes.mov");
    }
    void aFileWithoutAVideoTrackIsRefusedAndTheMovieKept()
    {
        QFETCH(QString, fileName);
        const QString path = QDir(clips.path()).filePath(fileName);
        if (fileName.endsWith(QStringLiteral(".jpg")))
            writeClipFile(fileName, cameraJpeg(QSize(640, 480)));
        else if (fileName.endsWith(QStringLiteral(".m4a")))
            QVERIFY(movieclips::makeSound(path, 2));
        else
            writeClipFile(fileName, "a route along the dyke");

        // Without a movie before, none comes.
        auto fresh = openSheet();
        awaitTask(fresh->loadPickedVideoTask(path), 10'000);
        QCOMPARE(fresh->errorText(), QStringLiteral("Das Video konnte nicht geladen werden."));
        // Told by the picker the rider just used.
        QVERIFY(fresh->errorConcernsMedia());
        QCOMPARE(fresh->videoPath(), QString());
        QVERIFY(!ComposerDraft::video(me));
        fresh.reset();

        auto sheet = openSheet();
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        const QString draft = sheet->videoPath();
        QVERIFY(!draft.isEmpty());
        awaitTask(sheet->loadPickedVideoTask(path), 10'000);
        QCOMPARE(sheet->errorText(), QStringLiteral("Das Video konnte nicht geladen werden."));
        QVERIFY(!sheet->isLoadingMedia());
        QCOMPARE(sheet->videoPath(), draft);
        QFile kept(draft);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QFile clip(movieClip());
        QVERIFY(clip.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), clip.readAll());
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
    }

    void everyFileTheSheetWritesIsForItsOwnerOnly()
    {
        const auto ownerOnly = [](const QString &path) {
            return QFileInfo(path).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        };
        const auto ownerOnlyFolder = [](const QString &path) {
            return (QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                     | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
                == 0;
        };
        // The rider's own files are readable by everyone, as a camera folder's are.
        const QString picked = movieClip();
        const QFileDevice::Permissions everyoneReads = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(picked, everyoneReads));
        const QString photo = writeClipFile(QStringLiteral("camera.jpg"), cameraJpeg(QSize(800, 600)));
        QVERIFY(QFile::setPermissions(photo, everyoneReads));

        auto sheet = openSheet();
        awaitTask(sheet->loadPickedVideoTask(picked), 10'000);
        sheet->setCaption(QStringLiteral("Abendrunde"));
        sheet->setKindRaw(QStringLiteral("Bild"));
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(photo)), 10'000);
        QVERIFY(waitFor([] { return DraftFileWriter::idle(); }, 10'000));
        const QDir draft(ComposerDraft::folder(me));
        for (const QString &name : {QStringLiteral("video.mov"), QStringLiteral("caption.txt"), QStringLiteral("image.jpg")})
            QVERIFY2(ownerOnly(draft.filePath(name)), qPrintable(name));
        QVERIFY(ownerOnlyFolder(draft.path()));
        QVERIFY(ownerOnlyFolder(QFileInfo(draft.path()).absolutePath()));
        QVERIFY(previewShown(sheet));
        QVERIFY(ownerOnly(sheet->imageSource().toLocalFile()));
        sheet->setKindRaw(QStringLiteral("Video"));
        sheet->submit();
        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        QCOMPARE(calls.size(), 1);
        QVERIFY(ownerOnly(calls.first().path));

        // Signed out, the picked copy in the temporary folder is the sheet's own file.
        Platform::current().shared<AuthViewModel>().logout();
        QVERIFY(waitFor([] { return !Platform::current().shared<AuthViewModel>().hasCurrentUser(); }));
        sheet->open(QStringLiteral("MOPED"));
        awaitTask(sheet->loadPickedVideoTask(picked), 10'000);
        QVERIFY(QFileInfo(sheet->videoPath()).fileName().startsWith(QStringLiteral("picked-")));
        QVERIFY(ownerOnly(sheet->videoPath()));
    }

    void aFailedDraftSaveKeepsThePickedMovieAndSaysSo()
    {
        auto sheet = openSheet();
        // The draft folder's movie place is taken by a folder: the new draft cannot be put there.
        const QString blocked = QDir(ComposerDraft::folder(me)).filePath(QStringLiteral("video.mov"));
        QVERIFY(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("inside"))));
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        // The movie stays picked where the rider picked it.
        QCOMPARE(sheet->videoPath(), movieClip());
        QVERIFY(sheet->errorText().startsWith(QStringLiteral("Der Entwurf konnte nicht gespeichert werden.")));
        QVERIFY(sheet->errorConcernsMedia());
        // Closing takes nothing of the rider's file, and the sheet made none of its own.
        sheet->close();
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QVERIFY(QFileInfo::exists(movieClip()));
    }

    // A signed-in rider's pick is copied once, straight into the draft (no copy of it is made in the
    // temporary folder), and its upload reads the draft's own file under a name of its own: a later
    // movie in the draft leaves the upload's movie as it was, and the upload's name removed leaves
    // the draft.
    void aPickIsCopiedOnceAndItsUploadReadsTheDraftsFile()
    {
        auto sheet = openSheet();
        // Nothing can be written to the temporary folder while the movie is picked.
        const QString temporaryFolder = ComposerFolders::current().temporary;
        ComposerFolders::current().temporary = QDir(writeClipFile(QStringLiteral("a file"), "x")).filePath(QStringLiteral("in"));
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        ComposerFolders::current().temporary = temporaryFolder;
        QCOMPARE(sheet->errorText(), QString());
        const QString draft = *ComposerDraft::video(me);
        QCOMPARE(sheet->videoPath(), draft);
        QVERIFY(fileNumberOf(draft) != fileNumberOf(movieClip()));
        QVERIFY(QFileInfo::exists(movieClip()));

        sheet->setCaption(QStringLiteral("Abendrunde"));
        sheet->submit();
        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        QCOMPARE(calls.size(), 1);
        const QString upload = calls.first().path;
        QVERIFY(QFileInfo(upload).fileName().startsWith(QStringLiteral("upload-")));
        QCOMPARE(fileNumberOf(upload), fileNumberOf(draft));

        sheet->open(QStringLiteral("MOPED"));
        QVERIFY(draftShown(sheet));
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("edit", 1)));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QVERIFY(fileNumberOf(*ComposerDraft::video(me)) != fileNumberOf(upload));
        QFile sent(upload);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QCOMPARE(sent.readAll(), calls.first().movieBytes);
        QVERIFY(QFile::remove(upload));
        QVERIFY(QFileInfo(*ComposerDraft::video(me)).size() > 0);
    }

    void theEditedMovieBecomesTheDraft()
    {
        auto sheet = openSheet();
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        sheet->setShowEditor(true);
        QVERIFY(sheet->showEditor());
        const QString edited = QDir(temporary->path()).filePath(QStringLiteral("edited-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4"));
        QVERIFY(QFile::copy(movieClip(), edited));
        sheet->editorDone(QUrl::fromLocalFile(edited));
        QVERIFY(!sheet->showEditor());
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
        // The rendering is not needed once the draft holds it.
        QVERIFY(waitFor([&edited] { return !QFileInfo::exists(edited); }, 10'000));
    }

    // The editor renders a signed-in rider's edit into the draft folder: handed over, it becomes the
    // draft movie where it lies, and nothing else stays of it there or in the temporary folder.
    // Signed out, the editor renders into the temporary folder.
    void anEditRenderedIntoTheDraftBecomesItWhereItLies()
    {
        auto sheet = openSheet();
        QCOMPARE(sheet->renderFolder(), ComposerDraft::folderPath(me));
        const QString rendering = ComposerDraft::newRenderingPath(ComposerDraft::folder(me));
        QFile file(rendering);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("trimmed ride");
        file.close();
        const std::optional<QString> edit = ComposerDraft::finishRendering(rendering);
        QVERIFY(edit);
        sheet->editorDone(QUrl::fromLocalFile(*edit));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
        QCOMPARE(fileBytes(sheet->videoPath()), QByteArray("trimmed ride"));
        QVERIFY(draftWritesEnded());
        QCOMPARE(QDir(ComposerDraft::folder(me)).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".nobackup"), QStringLiteral("video.mov")}));
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());

        Platform::current().shared<AuthViewModel>().logout();
        QVERIFY(waitFor([&sheet] { return sheet->renderFolder().isEmpty(); }));
    }

    // A rendering of `megabytes` in the composer's temporary folder, as the editor leaves one.
    QString editedMovie(const QByteArray &fill, int megabytes)
    {
        const QString path = TemporaryMovies::newPath(TemporaryMovies::editedPrefix, QStringLiteral(".mp4"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        const QByteArray megabyte = fill.repeated((1 << 20) / fill.size() + 1).left(1 << 20);
        for (int i = 0; i < megabytes; ++i)
            file.write(megabyte);
        return path;
    }

    // Lets every copy started on a worker end and hand over its result.
    static void settleWorkers()
    {
        for (int round = 0; round < 3; ++round) {
            workerPool().waitForDone();
            settle();
        }
    }

    QStringList draftCopies() const
    {
        return QDir(ComposerDraft::folder(me)).entryList({QStringLiteral("incoming-*")}, QDir::Files | QDir::Hidden);
    }

    // The movie is copied into the draft on a worker: the call returns before the copy is made, the
    // sheet says it is loading meanwhile, and the draft holds the movie once it ends.
    void aMovieIsCopiedIntoTheDraftOffTheUiThread()
    {
        auto sheet = openSheet();
        const QString edited = editedMovie("ride", 8);
        sheet->editorDone(QUrl::fromLocalFile(edited));
        QVERIFY(sheet->isLoadingMedia());
        QVERIFY(sheet->videoPath().isEmpty());
        QVERIFY(!ComposerDraft::video(me));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
        QCOMPARE(QFileInfo(sheet->videoPath()).size(), qint64(8) << 20);
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(draftCopies(), QStringList());
    }

    // A second movie given while the first is still being copied wins, whichever copy ends last,
    // and neither leaves a file behind.
    void theLastMovieWinsHoweverLongTheEarlierCopyTakes()
    {
        auto sheet = openSheet();
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("long ride", 48)));
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("short", 1)));
        settleWorkers();
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
        QFile draft(sheet->videoPath());
        QVERIFY(draft.open(QIODevice::ReadOnly));
        QCOMPARE(draft.size(), qint64(1) << 20);
        QVERIFY(draft.read(5) == "short");
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(draftCopies(), QStringList());
    }

    // Closing the sheet while a movie is copied keeps it as the draft, as a closed sheet keeps its
    // draft: the sheet opened again shows it. A sheet gone meanwhile keeps it too, and leaves no copy.
    void closingWhileAMovieIsCopiedStillKeepsIt()
    {
        auto sheet = openSheet();
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("ride", 16)));
        QVERIFY(sheet->isLoadingMedia());
        sheet->close();
        settleWorkers();
        QVERIFY(!sheet->isLoadingMedia());
        QVERIFY(ComposerDraft::video(me));
        QCOMPARE(QFileInfo(*ComposerDraft::video(me)).size(), qint64(16) << 20);
        sheet->open(QStringLiteral("MOPED"));
        QVERIFY(draftShown(sheet));
        QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(draftCopies(), QStringList());

        auto gone = openSheet();
        gone->editorDone(QUrl::fromLocalFile(editedMovie("other", 8)));
        gone.reset();
        settleWorkers();
        QCOMPARE(QFileInfo(*ComposerDraft::video(me)).size(), qint64(8) << 20);
        QFile draft(*ComposerDraft::video(me));
        QVERIFY(draft.open(QIODevice::ReadOnly));
        QVERIFY(draft.read(5) == "other");
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(draftCopies(), QStringList());
    }

    // A video post's movie is copied for its upload on a worker: submit() returns before the copy
    // is made, the sheet stays open and says it works, a second tap sends nothing more, and the one
    // upload goes out with the whole movie once the copy ends.
    void aMovieIsCopiedForItsUploadOffTheUiThread()
    {
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("ride", 32)));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        sheet->setCaption(QStringLiteral("Abendrunde"));
        QVERIFY(sheet->canSubmit());

        {
            // However fast the movie is made the upload's.
            HeldWorkers workers;
            sheet->submit();
            QVERIFY(sheet->isPublishing());
            QVERIFY(!sheet->canSubmit());
            QVERIFY(calls.isEmpty());
            QCOMPARE(closed.size(), 0);
            sheet->submit();
        }

        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        settleWorkers();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().movieBytes.size(), qint64(32) << 20);
        QVERIFY(calls.first().movieBytes.startsWith("ride"));
        QCOMPARE(calls.first().text, QStringLiteral("Abendrunde"));
        QCOMPARE(closed.size(), 1);
        QVERIFY(sheet->errorText().isEmpty());
    }

    // A sheet closed, opened anew or gone while the movie is copied for its upload gives the
    // publish up: nothing is sent, the copy is removed, and the draft stays.
    void aPublishGivenUpWhileItsMovieIsCopiedSendsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed") << "close";
        QTest::newRow("opened anew") << "open";
        QTest::newRow("gone") << "destroy";
    }
    void aPublishGivenUpWhileItsMovieIsCopiedSendsNothing()
    {
        QFETCH(QString, how);
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("ride", 32)));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        sheet->setCaption(QStringLiteral("Abendrunde"));
        {
            // However fast the movie is made the upload's.
            HeldWorkers workers;
            sheet->submit();
            QVERIFY(sheet->isPublishing());

            if (how == QLatin1String("close"))
                sheet->close();
            else if (how == QLatin1String("open"))
                sheet->open(QStringLiteral("MOPED"));
            else
                sheet.reset();
            if (sheet) {
                QVERIFY(!sheet->isPublishing());
            }
        }
        settleWorkers();

        QVERIFY(calls.isEmpty());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(QFileInfo(*ComposerDraft::video(me)).size(), qint64(32) << 20);
        if (sheet && how == QLatin1String("open")) {
            // The draft came back and can be published again.
            QVERIFY(draftShown(sheet));
            QVERIFY(sheet->canSubmit());
            sheet->submit();
            QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
            QCOMPARE(calls.size(), 1);
        }
    }

    // The draft movie is always one file: a new pick and an edit keep its address, and each gives
    // the preview a new revision, so the preview reads the file again instead of keeping the last.
    void eachNewMovieAtTheDraftsAddressHasANewRevision()
    {
        auto sheet = openSheet();
        QSignalSpy media(sheet.get(), &CreatePostSheet::mediaChanged);
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        const QUrl draft = sheet->videoUrl();
        const int first = sheet->videoRevision();
        awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        QCOMPARE(sheet->videoUrl(), draft);
        const int second = sheet->videoRevision();
        QVERIFY(second != first);
        const QString edited = QDir(temporary->path()).filePath(QStringLiteral("edited-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4"));
        QVERIFY(QFile::copy(movieClip(), edited));
        sheet->editorDone(QUrl::fromLocalFile(edited));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoUrl(), draft);
        QVERIFY(sheet->videoRevision() != second && sheet->videoRevision() != first);
        QVERIFY(media.size() >= 3);

        // A refused pick keeps the movie and its revision.
        const int kept = sheet->videoRevision();
        awaitTask(sheet->loadPickedVideoTask(writeClipFile(QStringLiteral("notes.mov"), "no movie")), 10'000);
        QCOMPARE(sheet->videoRevision(), kept);
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every write, read and clear of the drafts asked for has ended.
    static bool draftWritesEnded()
    {
        return waitFor([] { return DraftFileWriter::idle() && DraftDisk::idle(); }, 10'000);
    }

    // Typing writes the caption on a worker: with every worker held nothing is on the disk, yet a
    // draft read and a sheet opened again meanwhile bring the newest caption once they may run; the
    // file ends with the newest one, never with an earlier one written after it.
    void theCaptionIsWrittenOffTheUiThreadNewestLast()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Text"));
        const QString file = QDir(ComposerDraft::folder(me)).filePath(QStringLiteral("caption.txt"));
        QString caption;
        std::optional<TaskProbe<ComposerDraft::Draft>> stored;
        {
            HeldWorkers workers;
            for (const QString &word : QStringLiteral("Morgen zum Stausee über die Dörfer").split(u' ')) {
                caption += word + u' ';
                sheet->setCaption(caption);
            }
            QVERIFY(!QFileInfo::exists(file));
            QVERIFY(!DraftFileWriter::idle());
            stored.emplace(ComposerDraft::load(me, false));
            sheet->close();
            sheet->open(QStringLiteral("MOPED"));
            QVERIFY(sheet->isLoadingDraft());
        }
        QVERIFY(stored->waitDone(10'000));
        QCOMPARE(stored->value().caption, caption);
        QVERIFY(draftShown(sheet));
        QCOMPARE(sheet->caption(), caption);
        QVERIFY(draftWritesEnded());
        QCOMPARE(fileBytes(file), QStringLiteral("Morgen zum Stausee über die Dörfer ").toUtf8());

        // Many edits at once, each released as it comes: the last still wins.
        for (int edit = 1; edit <= 40; ++edit)
            sheet->setCaption(QStringLiteral("Runde %1").arg(edit));
        QVERIFY(draftWritesEnded());
        QCOMPARE(fileBytes(file), QByteArray("Runde 40"));
    }

    // The files keep their names and formats: a draft stored earlier (UTF-8 caption without a byte
    // order mark, the JPEG's bytes) comes back, and what the sheet writes reads back the same after
    // a restart, when nothing of the sheet or its writes is left in memory.
    void theDraftFilesReadTheSameAfterARestart()
    {
        const QDir folder(ComposerDraft::folder(me));
        const QByteArray storedJpeg = cameraJpeg(QSize(40, 30));
        QVERIFY(OwnerOnlyFiles::write(folder.filePath(QStringLiteral("caption.txt")), QStringLiteral("Grüße 👋").toUtf8()));
        QVERIFY(OwnerOnlyFiles::write(folder.filePath(QStringLiteral("image.jpg")), storedJpeg));
        auto sheet = openSheet();
        QCOMPARE(sheet->caption(), QStringLiteral("Grüße 👋"));
        QCOMPARE(sheet->imageData(), std::optional<QByteArray>(storedJpeg));

        sheet->setKindRaw(QStringLiteral("Bild"));
        sheet->setCaption(QStringLiteral("Straße am Deich"));
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("deich.jpg"),
                                                                               cameraJpeg(QSize(90, 60))))),
                  10'000);
        const QByteArray picked = sheet->imageData().value_or(QByteArray());
        QVERIFY(picked != storedJpeg);
        sheet.reset();
        QVERIFY(draftWritesEnded());
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("caption.txt"))), QStringLiteral("Straße am Deich").toUtf8());
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("image.jpg"))), picked);
        auto restarted = openSheet();
        QCOMPARE(restarted->caption(), QStringLiteral("Straße am Deich"));
        QCOMPARE(restarted->imageData(), std::optional<QByteArray>(picked));
    }

    // A caption that cannot be written leaves the rest of the draft as it was, says nothing (the
    // sheet still holds the caption) and holds up no later write.
    void aCaptionThatCannotBeWrittenKeepsTheDraftAsItWas()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Bild"));
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("a.jpg"), cameraJpeg(QSize(90, 60))))),
                  10'000);
        QVERIFY(draftWritesEnded());
        const QDir folder(ComposerDraft::folder(me));
        const QByteArray image = fileBytes(folder.filePath(QStringLiteral("image.jpg")));
        QVERIFY(!image.isEmpty());
        // The caption's place is taken by a folder: it cannot be replaced.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("caption.txt/inside"))));
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        sheet->setCaption(QStringLiteral("Abendrunde"));
        QVERIFY(draftWritesEnded());
        QCOMPARE(sheet->caption(), QStringLiteral("Abendrunde"));
        QCOMPARE(sheet->errorText(), QString());
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("caption.txt"))).isDir());
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("image.jpg"))), image);
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

        QVERIFY(QDir(folder.filePath(QStringLiteral("caption.txt"))).removeRecursively());
        sheet->setCaption(QStringLiteral("Abendrunde am See"));
        QVERIFY(draftWritesEnded());
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("caption.txt"))), QByteArray("Abendrunde am See"));
    }

    // A draft cleared (published, the account deleted) while its caption waits to be written stays
    // gone: the clear runs on a worker after the writes asked before it, neither the waiting write
    // nor the one behind it brings the draft back, and a read asked after the clear finds nothing of
    // it. A caption typed after the clear is a new draft.
    void aDraftClearedWhileItsCaptionWaitsStaysGone()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Text"));
        sheet->setCaption(QStringLiteral("Gestern"));
        QVERIFY(draftWritesEnded());
        const QString folder = ComposerDraft::folderPath(me);
        std::optional<TaskProbe<ComposerDraft::Draft>> afterClear;
        {
            HeldWorkers workers;
            sheet->setCaption(QStringLiteral("Hallo"));
            sheet->setCaption(QStringLiteral("Hallo Welt"));
            ComposerDraft::clear(me);
            // The UI thread removed nothing itself.
            QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("caption.txt"))));
            afterClear.emplace(ComposerDraft::load(me, false));
        }
        QVERIFY(afterClear->waitDone(10'000));
        QCOMPARE(afterClear->value().caption, QString());
        QVERIFY(draftWritesEnded());
        QVERIFY(!QFileInfo::exists(folder));

        sheet->setCaption(QStringLiteral("Morgen"));
        QVERIFY(draftWritesEnded());
        QCOMPARE(fileBytes(QDir(folder).filePath(QStringLiteral("caption.txt"))), QByteArray("Morgen"));
    }

    // Nothing of the draft's disk work runs on the UI thread: with every worker held, opening the
    // sheet, typing and taking a movie leave the account without a draft folder; once the workers
    // run, the folder is there, kept out of backups, with the caption and the movie.
    void theDraftFolderIsMadeOffTheUiThread()
    {
        const QString edited = editedMovie("ride", 1);
        const QString folder = ComposerDraft::folderPath(me);
        std::unique_ptr<CreatePostSheet> sheet;
        {
            HeldWorkers workers;
            sheet = openSheetLoading();
            sheet->setKindRaw(QStringLiteral("Text"));
            sheet->setCaption(QStringLiteral("Abendrunde"));
            sheet->editorDone(QUrl::fromLocalFile(edited));
            QVERIFY(!QFileInfo::exists(QFileInfo(folder).absolutePath()));
        }
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QVERIFY(draftWritesEnded());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".nobackup"))));
        QCOMPARE(fileBytes(QDir(folder).filePath(QStringLiteral("caption.txt"))), QByteArray("Abendrunde"));
        QCOMPARE(sheet->videoPath(), QDir(folder).filePath(QStringLiteral("video.mov")));
    }

    // The stored draft is read on a worker and shown when it comes: until then the sheet shows
    // nothing of it and publishes nothing, and the copy an earlier run left is still there. A
    // caption typed meanwhile wins over the stored one (the rider typed it seeing an empty field;
    // the movie and the picture still come back); a sheet closed, or a rider signed out, meanwhile
    // shows nothing late. The stored draft loses nothing it was not replaced by.
    void theDraftIsShownWhenItArrives_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "";
        QTest::newRow("a caption typed") << "type";
        QTest::newRow("the sheet closed") << "close";
        QTest::newRow("the rider signed out") << "sign out";
    }
    void theDraftIsShownWhenItArrives()
    {
        QFETCH(QString, meanwhile);
        const QDir folder(ComposerDraft::folder(me));
        const QByteArray storedJpeg = cameraJpeg(QSize(40, 30));
        QVERIFY(OwnerOnlyFiles::write(folder.filePath(QStringLiteral("caption.txt")), "Stausee"));
        QVERIFY(OwnerOnlyFiles::write(folder.filePath(QStringLiteral("image.jpg")), storedJpeg));
        QVERIFY(OwnerOnlyFiles::write(folder.filePath(QStringLiteral("video.mov")), "movie"));
        const QString leftCopy = folder.filePath(QStringLiteral("incoming-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov"));
        QVERIFY(OwnerOnlyFiles::write(leftCopy, "half a movie"));

        std::unique_ptr<CreatePostSheet> sheet;
        {
            HeldWorkers workers;
            sheet = openSheetLoading();
            sheet->setKindRaw(QStringLiteral("Text"));
            QVERIFY(sheet->isLoadingDraft());
            QCOMPARE(sheet->caption(), QString());
            QVERIFY(!sheet->imageData());
            QCOMPARE(sheet->videoPath(), QString());
            QVERIFY(QFileInfo::exists(leftCopy));
            if (meanwhile == QLatin1String("type")) {
                sheet->setCaption(QStringLiteral("Deich"));
                QVERIFY(!sheet->canSubmit());
                sheet->submit();
            } else if (meanwhile == QLatin1String("close")) {
                sheet->close();
            } else if (meanwhile == QLatin1String("sign out")) {
                Platform::current().shared<AuthViewModel>().logout();
                QVERIFY(waitFor([] { return !Platform::current().shared<AuthViewModel>().hasCurrentUser(); }));
            }
        }
        QVERIFY(draftShown(sheet));
        QVERIFY(draftWritesEnded());
        QVERIFY(calls.isEmpty());
        QVERIFY(!QFileInfo::exists(leftCopy));
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("image.jpg"))), storedJpeg);
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("video.mov"))), QByteArray("movie"));
        if (meanwhile.isEmpty() || meanwhile == QLatin1String("type")) {
            const QString caption = meanwhile.isEmpty() ? QStringLiteral("Stausee") : QStringLiteral("Deich");
            QCOMPARE(sheet->caption(), caption);
            QCOMPARE(fileBytes(folder.filePath(QStringLiteral("caption.txt"))), caption.toUtf8());
            QCOMPARE(sheet->imageData(), std::optional<QByteArray>(storedJpeg));
            QCOMPARE(sheet->videoPath(), folder.filePath(QStringLiteral("video.mov")));
            QVERIFY(sheet->canSubmit());
        } else {
            QCOMPARE(sheet->caption(), QString());
            QVERIFY(!sheet->imageData());
            QCOMPARE(sheet->videoPath(), QString());
            QCOMPARE(fileBytes(folder.filePath(QStringLiteral("caption.txt"))), QByteArray("Stausee"));
        }
    }

    // The picture is the sheet's as soon as it is picked, before the UI thread wrote anything; the
    // copy the view shows it from is written on a worker and shown once written.
    void thePickedPictureDoesNotWaitForItsCopy()
    {
        auto sheet = openSheet();
        sheet->setKindRaw(QStringLiteral("Bild"));
        std::optional<QStringList> filesWhenPicked;
        QUrl shownWhenPicked;
        connect(sheet.get(), &CreatePostSheet::mediaChanged, sheet.get(), [&] {
            if (sheet->imageData() && !filesWhenPicked) {
                filesWhenPicked = temporaryFiles();
                shownWhenPicked = sheet->imageSource();
            }
        });
        awaitTask(sheet->loadPickedImageTask(QUrl::fromLocalFile(writeClipFile(QStringLiteral("a.jpg"), cameraJpeg(QSize(90, 60))))),
                  10'000);
        QCOMPARE(filesWhenPicked, std::optional<QStringList>(QStringList()));
        QCOMPARE(shownWhenPicked, QUrl());
        QVERIFY(previewShown(sheet));
        QCOMPARE(fileBytes(sheet->imageSource().toLocalFile()), sheet->imageData().value_or(QByteArray()));
    }

    // An edit still being copied when its rider signs out leaves the sheet ready for the next
    // rider: it does not stay loading, shows nothing of it, and the edit is its rider's draft.
    void anEditOfASignedOutRiderIsTheirDraft()
    {
        auto sheet = openSheet();
        {
            HeldWorkers workers;
            sheet->editorDone(QUrl::fromLocalFile(editedMovie("ride", 1)));
            QVERIFY(sheet->isLoadingMedia());
            Platform::current().shared<AuthViewModel>().logout();
            QVERIFY(waitFor([] { return !Platform::current().shared<AuthViewModel>().hasCurrentUser(); }));
        }
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        QCOMPARE(sheet->videoPath(), QString());
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QVERIFY(ComposerDraft::video(me));
        QCOMPARE(fileBytes(*ComposerDraft::video(me)).left(4), QByteArray("ride"));
        QCOMPARE(draftCopies(), QStringList());
    }

    // A picked movie still being read when its rider signs out is dropped: the sheet shows nothing
    // of it, and the draft stays as the rider left it.
    void aPickOfASignedOutRiderLeavesTheDraftAsItWas()
    {
        auto sheet = openSheet();
        sheet->editorDone(QUrl::fromLocalFile(editedMovie("kept", 1)));
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        const QString shown = sheet->videoPath();
        const int revision = sheet->videoRevision();
        {
            HeldWorkers workers;
            sheet->loadPickedVideo(QUrl::fromLocalFile(movieClip()));
            QVERIFY(sheet->isLoadingMedia());
            Platform::current().shared<AuthViewModel>().logout();
            QVERIFY(waitFor([] { return !Platform::current().shared<AuthViewModel>().hasCurrentUser(); }));
        }
        QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        settleWorkers();
        QVERIFY(sheet->errorText().isEmpty());
        QCOMPARE(sheet->videoPath(), shown);
        QCOMPARE(sheet->videoRevision(), revision);
        QCOMPARE(fileBytes(*ComposerDraft::video(me)).left(4), QByteArray("kept"));
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
        QCOMPARE(draftCopies(), QStringList());
    }

    // The app ends while an edit is copied into the draft: its sheet goes first, and the work the
    // app's end lets finish still makes the edit the draft, which the next start shows.
    void anEditCopiedAsTheAppEndsIsTheDraftAtTheNextStart()
    {
        auto sheet = openSheet();
        {
            HeldWorkers workers;
            sheet->setCaption(QStringLiteral("Abendrunde"));
            sheet->editorDone(QUrl::fromLocalFile(editedMovie("trimmed", 4)));
            QVERIFY(sheet->isLoadingMedia());
            sheet.reset();
        }
        finishPendingWork();
        QVERIFY(DraftDisk::idle());
        QVERIFY(ComposerDraft::video(me));
        QCOMPARE(fileBytes(*ComposerDraft::video(me)).left(7), QByteArray("trimmed"));
        QCOMPARE(draftCopies(), QStringList());
        QCOMPARE(temporaryFiles(), QStringList());

        // The next start sweeps the temporary folder and opens the composer on the draft.
        TemporaryMovies::sweep();
        auto next = openSheet();
        QCOMPARE(next->videoPath(), *ComposerDraft::video(me));
        QCOMPARE(next->caption(), QStringLiteral("Abendrunde"));
    }

    // A sheet made anew (the rider signed out and in again) opens while the edit of the sheet before
    // is still copied: its opening takes that copy for no leftover, and the edit becomes the draft.
    void aSheetOpenedWhileAnEarlierEditIsCopiedKeepsIt()
    {
        auto gone = openSheet();
        std::unique_ptr<CreatePostSheet> next;
        {
            HeldWorkers workers;
            gone->editorDone(QUrl::fromLocalFile(editedMovie("edit", 48)));
            gone.reset();
            next = openSheetLoading();
        }
        QVERIFY(draftShown(next));
        settleWorkers();
        QVERIFY(ComposerDraft::video(me));
        QCOMPARE(QFileInfo(*ComposerDraft::video(me)).size(), qint64(48) << 20);
        QCOMPARE(fileBytes(*ComposerDraft::video(me)).left(4), QByteArray("edit"));
        QCOMPARE(draftCopies(), QStringList());
        QCOMPARE(temporaryFilesOnceSettled(), QStringList());
    }

    // The rider publishes a short with an edited movie titled "Erste Runde" and opens the composer
    // again while its upload runs: the sheet shows that draft.
    void publishAndOpenAgain(CreatePostSheet &sheet)
    {
        sheet.editorDone(QUrl::fromLocalFile(editedMovie("first", 1)));
        QVERIFY(waitFor([&sheet] { return !sheet.isLoadingMedia(); }, 10'000));
        sheet.setCaption(QStringLiteral("Erste Runde"));
        sheet.submit();
        QVERIFY(waitFor([&sheet] { return !sheet.isPublishing(); }, 10'000));
        QCOMPARE(calls.size(), 1);
        sheet.open(QStringLiteral("MOPED"));
        QVERIFY(waitFor([&sheet] { return !sheet.isLoadingDraft(); }, 10'000));
        QCOMPARE(sheet.caption(), QStringLiteral("Erste Runde"));
    }

    // The first post's upload succeeds after the rider began the next draft: only a draft left as
    // it was handed over is cleared; whatever the rider changed since stays whole and publishes.
    void aSuccessClearsOnlyTheDraftThatWasPublished_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the draft left as it went out") << "";
        QTest::newRow("a new title") << "caption";
        QTest::newRow("another movie picked") << "pick";
        QTest::newRow("an edit of the movie") << "edit";
        QTest::newRow("a picture picked") << "image";
    }
    void aSuccessClearsOnlyTheDraftThatWasPublished()
    {
        QFETCH(QString, change);
        auto sheet = openSheet();
        publishAndOpenAgain(*sheet);
        if (QTest::currentTestFailed())
            return;
        if (change == QLatin1String("caption")) {
            sheet->setCaption(QStringLiteral("Zweite Runde"));
        } else if (change == QLatin1String("pick")) {
            awaitTask(sheet->loadPickedVideoTask(movieClip()), 10'000);
        } else if (change == QLatin1String("edit")) {
            sheet->editorDone(QUrl::fromLocalFile(editedMovie("second", 2)));
            QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
        } else if (change == QLatin1String("image")) {
            awaitTask(sheet->loadPickedImageTask(
                          QUrl::fromLocalFile(writeClipFile(QStringLiteral("small.jpg"), cameraJpeg(QSize(120, 80))))),
                      10'000);
        }
        const QByteArray movie = fileBytes(sheet->videoPath());
        const QString caption = sheet->caption();
        QVERIFY(draftWritesEnded());

        // The first upload succeeds, as the feed reports it.
        ComposerDraft::clearPublished(me, calls.first().draftVersion);
        QVERIFY(draftWritesEnded());
        if (change.isEmpty()) {
            QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(me)));
            return;
        }
        QCOMPARE(fileBytes(*ComposerDraft::video(me)), movie);
        QCOMPARE(ComposerDraft::caption(me), caption);
        QCOMPARE(ComposerDraft::image(me).has_value(), change == QLatin1String("image"));

        // The second post goes out whole.
        QVERIFY(sheet->canSubmit());
        sheet->submit();
        QVERIFY(waitFor([&sheet] { return !sheet->isPublishing(); }, 10'000));
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().movieBytes, movie);
        QCOMPARE(calls.last().text, caption);
        QVERIFY(calls.last().draftVersion != calls.first().draftVersion);
        ComposerDraft::clearPublished(me, calls.last().draftVersion);
        QVERIFY(draftWritesEnded());
        QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(me)));
    }

    // The rider opens the composer while the upload of the draft runs and changes nothing. Once the
    // post is out the sheet shows an empty composer, and what the rider does next is a new draft.
    // The editor open on the movie keeps it until it lets go: an edit finished then is the next
    // draft, a cancelled one leaves the empty composer. The same draft published again while its
    // movie is copied is not sent twice: the sheet closes as after a publish.
    void aSheetOpenOnADraftThatWentOutLetsItGo_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("the sheet left as it opened") << "";
        QTest::newRow("the editor open, then cancelled") << "editor cancelled";
        QTest::newRow("the editor open, then done") << "editor done";
        QTest::newRow("published again") << "published again";
    }
    void aSheetOpenOnADraftThatWentOutLetsItGo()
    {
        QFETCH(QString, meanwhile);
        auto sheet = openSheet();
        QSignalSpy closed(sheet.get(), &CreatePostSheet::closeRequested);
        publishAndOpenAgain(*sheet);
        if (QTest::currentTestFailed())
            return;
        const QString draftMovie = sheet->videoPath();
        std::unique_ptr<HeldWorkers> workers;
        if (meanwhile.startsWith(QLatin1String("editor"))) {
            sheet->setShowEditor(true);
        } else if (meanwhile == QLatin1String("published again")) {
            workers = std::make_unique<HeldWorkers>();
            sheet->submit();
            QVERIFY(sheet->isPublishing());
        }

        // The first upload succeeds, as the feed reports it.
        ComposerDraft::clearPublished(me, calls.first().draftVersion);
        if (workers) {
            QCOMPARE(closed.size(), 2);
            QVERIFY(!sheet->isPublishing());
            workers.reset();
            settleWorkers();
            QCOMPARE(calls.size(), 1);
            QVERIFY(draftWritesEnded());
            QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(me)));
            // Only the first upload's copy, which the feed has.
            const QStringList firstCopy{QFileInfo(calls.first().path).fileName()};
            QCOMPARE(temporaryFilesOnceSettled(firstCopy), firstCopy);
            return;
        }
        if (meanwhile.startsWith(QLatin1String("editor"))) {
            QVERIFY(draftWritesEnded());
            QVERIFY(QFileInfo::exists(draftMovie));
            QCOMPARE(sheet->videoPath(), draftMovie);
            if (meanwhile == QLatin1String("editor done")) {
                sheet->editorDone(QUrl::fromLocalFile(editedMovie("second", 2)));
                QVERIFY(waitFor([&sheet] { return !sheet->isLoadingMedia(); }, 10'000));
                QVERIFY(draftWritesEnded());
                QCOMPARE(sheet->videoPath(), *ComposerDraft::video(me));
                QCOMPARE(fileBytes(sheet->videoPath()).left(6), QByteArray("second"));
                QCOMPARE(sheet->caption(), QStringLiteral("Erste Runde"));
                return;
            }
            sheet->setShowEditor(false);
        }
        QVERIFY(draftWritesEnded());
        QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(me)));
        QCOMPARE(sheet->caption(), QString());
        QCOMPARE(sheet->videoPath(), QString());
        QVERIFY(!sheet->canSubmit());
        QCOMPARE(closed.size(), 1);
        sheet->setCaption(QStringLiteral("Zweite Runde"));
        QVERIFY(draftWritesEnded());
        QCOMPARE(ComposerDraft::caption(me), QStringLiteral("Zweite Runde"));
    }

    void signedOutNothingIsReadWrittenOrSent()
    {
        auto sheet = openSheet();
        sheet->setCaption(QStringLiteral("Gespeichert"));
        Platform::current().shared<AuthViewModel>().logout();
        QVERIFY(waitFor([] { return !Platform::current().shared<AuthViewModel>().hasCurrentUser(); }));
        sheet->open(QStringLiteral("MOPED"));
        QCOMPARE(sheet->caption(), QString());
        QCOMPARE(sheet->maxLengthHint(), QString());
        sheet->setKindRaw(QStringLiteral("Text"));
        sheet->setCaption(QStringLiteral("Hallo"));
        sheet->submit();
        QVERIFY(calls.isEmpty());
        QVERIFY(draftWritesEnded());
        QCOMPARE(ComposerDraft::caption(me), QStringLiteral("Gespeichert"));
    }
};

QUILLMERE_TEST_MAIN(CreatePostSheetTest)
#include "CreatePostSheetTest.moc"
