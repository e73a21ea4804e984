/*
 * Checks how the composer's draft is kept on disk for each account and what becomes of it after
 * failures, a publish or a restart. A movie takes two steps, a copy beside the draft under an
 * "incoming-" name and then its adoption as video.mov, while captions, pictures and removals are
 * finished later by DraftFileWriter and DraftDisk. Tests therefore wait for these to be idle
 * before they look at files. Drafts lie in one temporary folder and picked movies in another, both
 * new for each test. A restart is played by laying out files by hand and calling startComposer().
 */
#include "TestRunner.h"

#include "ComposerStart.h"

#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/DraftDisk.h"
#include "drafts/DraftFileWriter.h"
#include "drafts/TemporaryMovies.h"

#include "Platform.h"
#include "core/WorkerPool.h"
#include "testing/HeldWorkers.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <unistd.h>

namespace {

// True when the whole content was taken. The file is closed, and its buffer written out, when the
// object goes at the end of the function.
bool writeDraftTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives empty bytes, just as an empty file does, so compare with
// content that is not empty.
QByteArray draftTestFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ties an edit's record to its rendering, which is named "edited-" plus this id; the restart rows
// below build their file names from it.
const QString draftTestEditId = QStringLiteral("0f8e0c2a-1b3d-4c5e-8f90-123456789abc");

// The rider's choices of an edit of the draft movie, as the editor keeps them in the draft.
PendingEdit draftTestEdit()
{
    // The range runs from 2.0 to 8.0. The damaged records further down change one field of this
    // edit, for instance the end to 2.0, which leaves an empty range.
    return PendingEdit{draftTestEditId, QStringLiteral("video.mov"), 2.0, 8.0, 1.5, QStringLiteral("mono")};
}

// A movie stored as the draft in both steps, as the sheet stores one.
std::optional<QString> saveDraftVideo(const QString &path, const QString &uid)
{
    // folder() creates the account's folder if it is missing, while folderPath() just names it;
    // the copy needs the folder to be there.
    const std::optional<QString> copy = ComposerDraft::copyVideo(path, ComposerDraft::folder(uid));
    return copy ? ComposerDraft::adoptVideo(*copy, ComposerDraft::folderPath(uid)) : std::nullopt;
}

// The copies on their way to the draft movie left in the account's folder.
QStringList draftTestCopies(const QString &uid)
{
    // Hidden files are listed too, so a leftover copy with a dot in front of its name would need
    // another pattern but not another filter.
    return QDir(ComposerDraft::folder(uid)).entryList({QStringLiteral("incoming-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The drafts per account: folder names, isolation, storing the movie (every failure keeps the
// earlier draft), clearing; and the temporary movies' names and their sweep at start.
class ComposerDraftTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Holds the drafts. Replacing the object in init() deletes the folder of the test before, with
    // all it contains.
    std::unique_ptr<QTemporaryDir> support;
    std::unique_ptr<QTemporaryDir> temporary;

    // Writes a file to be picked and gives its path. The content is plain text, which is enough
    // because the tests here compare bytes and play nothing. The same name used twice in a test
    // overwrites the first file.
    QString movie(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(temporary->path()).filePath(name);
        writeDraftTestFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        support = std::make_unique<QTemporaryDir>();
        temporary = std::make_unique<QTemporaryDir>();
        // Sends drafts and temporary movies to this test's folders. It has to come before the
        // first draft call, which would otherwise work on the folders set before.
        ComposerFolders::current().applicationSupport = support->path();
        ComposerFolders::current().temporary = temporary->path();
    }

    void cleanup() { Platform::uninstall(); }

    void eachAccountHasAFolderNamedByTheDigestOfItsUid()
    {
        // The known SHA-256 of "abc".
        QCOMPARE(ComposerDraft::folderName(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        const QString lena = ComposerDraft::folder(QStringLiteral("lena"));
        const QString mara = ComposerDraft::folder(QStringLiteral("mara"));
        QVERIFY(lena != mara);
        QVERIFY(QFileInfo(lena).isDir());
        QCOMPARE(QFileInfo(lena).fileName(), ComposerDraft::folderName(QStringLiteral("lena")));
        // A SHA-256 digest has 32 bytes, hence 64 hex digits; the pattern also rules out capitals.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QFileInfo(lena).fileName()).hasMatch());
        QCOMPARE(QFileInfo(lena).absolutePath(), QDir(support->path()).filePath(QStringLiteral("ComposerDrafts")));
        QVERIFY(!lena.contains(QStringLiteral("lena")));
        // The account's folder is marked to be left out of backups; the parent is not.
        QVERIFY(QFileInfo::exists(QDir(lena).filePath(QStringLiteral(".nobackup"))));
        QVERIFY(!QFileInfo::exists(QDir(support->path()).filePath(QStringLiteral("ComposerDrafts/.nobackup"))));
    }

    void accountsSeeOnlyTheirOwnDraft()
    {
        const QString picked = movie(QStringLiteral("a.mov"), "lena's movie");
        QVERIFY(saveDraftVideo(picked, QStringLiteral("lena")));
        ComposerDraft::saveCaption(QStringLiteral("lena"), QStringLiteral("Hallo"));
        ComposerDraft::saveImage(QStringLiteral("lena"), "jpeg");
        // The movie is in place when saveDraftVideo() returns, but caption and picture are still
        // being written until the writer is idle.
        QTRY_VERIFY(DraftFileWriter::idle());

        QVERIFY(!ComposerDraft::video(QStringLiteral("mara")));
        QCOMPARE(ComposerDraft::caption(QStringLiteral("mara")), QString());
        QVERIFY(!ComposerDraft::image(QStringLiteral("mara")));
        QCOMPARE(ComposerDraft::caption(QStringLiteral("lena")), QStringLiteral("Hallo"));
        QCOMPARE(ComposerDraft::image(QStringLiteral("lena")), QByteArray("jpeg"));
        QCOMPARE(draftTestFileBytes(*ComposerDraft::video(QStringLiteral("lena"))), QByteArray("lena's movie"));
        // The picked file is copied, never moved.
        QVERIFY(QFileInfo::exists(picked));
    }

    void theCaptionKeepsItsFirst5000Characters()
    {
        // The e and its combining accent are one character made of two UTF-16 units. The limit of
        // 5000 characters thus keeps 5001 units, and a cut by units would lose the accent; the
        // "zz" behind it goes.
        const QString longCaption = QString(4999, u'a') + QStringLiteral("e\u0301") + QStringLiteral("zz");
        ComposerDraft::saveCaption(QStringLiteral("lena"), longCaption);
        QTRY_VERIFY(DraftFileWriter::idle());
        QCOMPARE(ComposerDraft::caption(QStringLiteral("lena")), QString(4999, u'a') + QStringLiteral("e\u0301"));
        QCOMPARE(draftTestFileBytes(QDir(ComposerDraft::folder(QStringLiteral("lena"))).filePath(QStringLiteral("caption.txt"))),
                 (QString(4999, u'a') + QStringLiteral("e\u0301")).toUtf8());
    }

    void storingTheDraftMovieAgainCopiesNothing()
    {
        const QString draft = *saveDraftVideo(movie(QStringLiteral("a.mov"), "first"), QStringLiteral("lena"));
        // The source is the draft movie itself. The call has to give the same path back and leave
        // the bytes as they are.
        QCOMPARE(saveDraftVideo(draft, QStringLiteral("lena")), draft);
        QCOMPARE(draftTestFileBytes(draft), QByteArray("first"));
    }

    // Copies made at once never share a file, and the one adopted last is the draft.
    void copiesMadeAtOnceEachHaveAFileOfTheirOwn()
    {
        const QString folder = ComposerDraft::folder(QStringLiteral("lena"));
        const auto first = ComposerDraft::copyVideo(movie(QStringLiteral("a.mov"), "first"), folder);
        const auto second = ComposerDraft::copyVideo(movie(QStringLiteral("b.mov"), "second"), folder);
        QVERIFY(first && second && *first != *second);
        QCOMPARE(draftTestFileBytes(*first), QByteArray("first"));
        // Two finished copies lie in the folder, yet there is no draft movie until one of them is
        // adopted.
        QVERIFY(!ComposerDraft::video(QStringLiteral("lena")));
        ComposerDraft::discardCopy(*first);
        QCOMPARE(ComposerDraft::adoptVideo(*second, folder), ComposerDraft::video(QStringLiteral("lena")));
        QCOMPARE(draftTestFileBytes(*ComposerDraft::video(QStringLiteral("lena"))), QByteArray("second"));
        // One copy was discarded and the other became the draft, so no "incoming-" file may be
        // left.
        QCOMPARE(draftTestCopies(QStringLiteral("lena")), QStringList());
        // Only a copy is ever discarded.
        ComposerDraft::discardCopy(*ComposerDraft::video(QStringLiteral("lena")));
        QVERIFY(ComposerDraft::video(QStringLiteral("lena")));
    }

    // A copy of this version's naming, or the single copy of the versions before, is swept; the
    // draft's own files stay.
    void aCopyLeftByAnEarlierRunIsSwept_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("a copy of its own") << "incoming-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov";
        QTest::newRow("the earlier versions' one copy") << "incoming.mov";
    }
    void aCopyLeftByAnEarlierRunIsSwept()
    {
        QFETCH(QString, leftover);
        const QString draft = *saveDraftVideo(movie(QStringLiteral("a.mov"), "kept"), QStringLiteral("lena"));
        const QString folder = ComposerDraft::folder(QStringLiteral("lena"));
        // Written by hand, as a run that was ended in the middle of a copy would leave it.
        QVERIFY(writeDraftTestFile(QDir(folder).filePath(leftover), "stale"));
        QVERIFY(writeDraftTestFile(QDir(folder).filePath(QStringLiteral("caption.txt")), "Hallo"));
        ComposerDraft::sweepCopies(folder);
        // entryList() sorts by name, so the expected names have to stand in that order. The backup
        // mark is hidden and needs the Hidden filter.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".nobackup"), QStringLiteral("caption.txt"), QStringLiteral("video.mov")}));
        QCOMPARE(draftTestFileBytes(draft), QByteArray("kept"));
    }

    // A publish that took the draft at one version clears it on success only while the draft still
    // has that version: whatever the rider changed or began after it stays whole.
    void aPublishedDraftIsClearedOnlyWhileUnchanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("nothing changed") << "" << true;
        QTest::newRow("a caption typed") << "caption" << false;
        QTest::newRow("a picture picked") << "image" << false;
        QTest::newRow("a movie given") << "movie" << false;
        QTest::newRow("cleared and begun anew") << "clear and caption" << false;
    }
    void aPublishedDraftIsClearedOnlyWhileUnchanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, cleared);
        const QString uid = QStringLiteral("lena");
        QCOMPARE(awaitTask(ComposerDraft::storeVideo(uid, movie(QStringLiteral("a.mov"), "first"))).outcome,
                 ComposerDraft::StoredVideo::Outcome::stored);
        ComposerDraft::saveCaption(uid, QStringLiteral("Erste Runde"));
        // Taken after the first caption, as a publish starting now would take it. The changes
        // below come later and have to move the version on.
        const quint64 published = ComposerDraft::version(uid);
        if (change == QLatin1String("caption")) {
            ComposerDraft::saveCaption(uid, QStringLiteral("Zweite Runde"));
        } else if (change == QLatin1String("image")) {
            ComposerDraft::saveImage(uid, "jpeg");
        } else if (change == QLatin1String("movie")) {
            awaitTask(ComposerDraft::storeVideo(uid, movie(QStringLiteral("b.mov"), "second")));
        } else if (change == QLatin1String("clear and caption")) {
            // The version must not start over with a clear: a draft begun anew could otherwise
            // reach the published number again and be removed.
            ComposerDraft::clear(uid);
            ComposerDraft::saveCaption(uid, QStringLiteral("Zweite Runde"));
        }
        ComposerDraft::clearPublished(uid, published);
        // Captions and pictures pass through the writer, removals through the drafts' disk, so
        // both have to be idle before the folder is looked at.
        QTRY_VERIFY(DraftFileWriter::idle() && DraftDisk::idle());
        // folderPath() is used because folder() would create the very folder whose absence is
        // tested.
        QCOMPARE(!QFileInfo::exists(ComposerDraft::folderPath(uid)), cleared);
        if (change == QLatin1String("movie"))
            QCOMPARE(draftTestFileBytes(*ComposerDraft::video(uid)), QByteArray("second"));
        // Matches two rows, "caption" and "clear and caption", which both end with the second
        // caption.
        if (change.endsWith(QLatin1String("caption")))
            QCOMPARE(ComposerDraft::caption(uid), QStringLiteral("Zweite Runde"));
        // Another account's publish never reaches this draft.
        ComposerDraft::saveCaption(QStringLiteral("mara"), QStringLiteral("Maras Runde"));
        // The version number comes from the other account's draft and must not fit this one.
        ComposerDraft::clearPublished(QStringLiteral("mara"), published);
        QTRY_VERIFY(DraftFileWriter::idle() && DraftDisk::idle());
        QCOMPARE(ComposerDraft::caption(QStringLiteral("mara")), QStringLiteral("Maras Runde"));
    }

    // A movie given to the draft ends there with nobody awaiting it; a later movie for the same
    // account or a clear asked while it is copied drops it, and nothing of its copy stays.
    void aMovieGivenToTheDraftEndsThereUnlessSomethingLaterCame()
    {
        const QString uid = QStringLiteral("lena");
        // The returned task is let go at once; the storing has to run to its end without it.
        ComposerDraft::storeVideo(uid, movie(QStringLiteral("a.mov"), "first"));
        // The drafts' disk is idle while the movie is copied beside it: the movie's arrival is awaited.
        QTRY_VERIFY(ComposerDraft::video(uid).has_value());
        QCOMPARE(draftTestFileBytes(*ComposerDraft::video(uid)), QByteArray("first"));

        // Held workers keep each movie on its way, however quickly a small one would be copied.
        auto workers = std::make_unique<HeldWorkers>();
        // Both movies are asked for while the workers are held, so the earlier one is surely still
        // on its way when the later one comes. Releasing the workers lets both copies run, and the
        // order of the calls decides, not which copy ends first.
        TaskProbe<ComposerDraft::StoredVideo> earlier(ComposerDraft::storeVideo(uid, movie(QStringLiteral("b.mov"), "earlier")));
        TaskProbe<ComposerDraft::StoredVideo> later(ComposerDraft::storeVideo(uid, movie(QStringLiteral("c.mov"), "later")));
        workers.reset();
        QTRY_VERIFY(earlier.isDone() && later.isDone());
        QCOMPARE(earlier.value().outcome, ComposerDraft::StoredVideo::Outcome::dropped);
        QCOMPARE(later.value().outcome, ComposerDraft::StoredVideo::Outcome::stored);
        QCOMPARE(draftTestFileBytes(*ComposerDraft::video(uid)), QByteArray("later"));

        workers = std::make_unique<HeldWorkers>();
        TaskProbe<ComposerDraft::StoredVideo> cleared(ComposerDraft::storeVideo(uid, movie(QStringLiteral("d.mov"), "gone")));
        // The clear comes while the copy is still held. A movie arriving after it must not bring
        // the draft back.
        ComposerDraft::clear(uid);
        workers.reset();
        QTRY_VERIFY(cleared.isDone());
        QCOMPARE(cleared.value().outcome, ComposerDraft::StoredVideo::Outcome::dropped);
        QTRY_VERIFY(DraftDisk::idle());
        // Waits for the pool as well as the disk, so that no copy is still at work when the
        // folder's absence is checked.
        workerPool().waitForDone();
        QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(uid)));
    }

    void everyFailedSaveKeepsTheEarlierDraft_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("the source vanished") << "missing source";
        QTest::newRow("the source is a folder") << "folder source";
        QTest::newRow("the draft folder refuses new files") << "read-only folder";
        QTest::newRow("the draft movie's place is taken by a folder") << "blocked destination";
    }
    void everyFailedSaveKeepsTheEarlierDraft()
    {
        QFETCH(QString, failure);
        const QString uid = QStringLiteral("lena");
        // The earlier draft that has to survive the failure; the row with the blocked place
        // removes it again below.
        const QString draft = *saveDraftVideo(movie(QStringLiteral("old.mov"), "earlier draft"), uid);
        const QString folder = ComposerDraft::folder(uid);
        QString source = movie(QStringLiteral("new.mov"), "new movie");
        if (failure == QLatin1String("missing source")) {
            source = QDir(temporary->path()).filePath(QStringLiteral("gone.mov"));
        } else if (failure == QLatin1String("folder source")) {
            source = temporary->path();
        } else if (failure == QLatin1String("read-only folder")) {
            // The superuser may write in spite of the permissions, and the save would succeed.
            if (::geteuid() == 0)
                QSKIP("Folder permissions do not bind the superuser.");
            // Without the write permission no new file can be created in the folder, so the
            // failure comes at the copy, before the adoption.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QString blockedVideo;
        if (failure == QLatin1String("blocked destination")) {
            // The rename cannot replace a non-empty folder: the step after the copy fails.
            QFile::remove(draft);
            // Makes a folder named video.mov with another folder inside it. The copy succeeds and
            // the adoption fails, which is when a copy could be left behind.
            QVERIFY(QDir().mkpath(QDir(draft).filePath(QStringLiteral("inside"))));
            blockedVideo = draft;
        }

        QVERIFY(!saveDraftVideo(source, uid));
        // Given back before the checks, and needed for the temporary folder to be emptied when it
        // is deleted.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(draftTestCopies(uid), QStringList());
        // In the row with the blocked place no earlier movie is left to compare, so the folder in
        // its place has to be still there.
        if (blockedVideo.isEmpty())
            QCOMPARE(draftTestFileBytes(*ComposerDraft::video(uid)), QByteArray("earlier draft"));
        else
            QVERIFY(QFileInfo(blockedVideo).isDir());
    }

    // What a kill leaves of the rider's last movie on its way to the draft (each file written after
    // the one before it), and what the next start makes of it: an edit rendered whole is the draft
    // movie, whether or not it was handed to the draft yet, and of two the newer one; an edit cut
    // off while rendering, or a copy cut off, goes and the earlier draft stays; a movie put in place
    // after an edit came later. Nothing of the way is left.
    void whatAKillLeftOfAnEditIsSettledAtTheNextStart_data()
    {
        // Each entry is a file name and its content, joined by "=", in the order the files were
        // written.
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QByteArray>("draft");
        const QString edit = QStringLiteral("edit.json=") + QString::fromUtf8(PendingEditFile::encode(draftTestEdit()));
        // The rider's choices stay only while their rendering is to be made again.
        QTest::newRow("an edit's choices, cut off while rendering")
            << QStringList{edit, QStringLiteral("rendering-1F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=half")}
            << QByteArray("earlier");
        QTest::newRow("an edit's choices, rendered, not yet in place")
            << QStringList{edit, QStringLiteral("edited-") + draftTestEditId + QStringLiteral(".mp4=trimmed")}
            << QByteArray("trimmed");
        // The times decide here: the record is written 10 s after the earlier draft, the rendering
        // at 20 s and the later movie at 30 s. The movie in place is newer than the rendering, so
        // it stays.
        QTest::newRow("an edit's choices, then a later movie in place")
            << QStringList{edit, QStringLiteral("edited-") + draftTestEditId + QStringLiteral(".mp4=dropped edit"),
                           QStringLiteral("video.mov=later movie")}
            << QByteArray("later movie");
        // The record breaks off before its closing brace. It cannot be read, so it goes and the
        // earlier movie stays.
        QTest::newRow("choices that cannot be read") << QStringList{QStringLiteral("edit.json={\"version\":1")}
                                                     << QByteArray("earlier");
        // The rendering has no record beside it and is adopted all the same, since its name shows
        // that it was finished.
        QTest::newRow("an edit rendered, not yet in place")
            << QStringList{QStringLiteral("edited-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=trimmed")}
            << QByteArray("trimmed");
        QTest::newRow("an edit cut off while rendering")
            << QStringList{QStringLiteral("rendering-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=half")}
            << QByteArray("earlier");
        QTest::newRow("a copy cut off")
            << QStringList{QStringLiteral("incoming-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov=half")}
            << QByteArray("earlier");
        // Both are whole; the second was written 10 s after the first and wins.
        QTest::newRow("two edits rendered")
            << QStringList{QStringLiteral("edited-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=first edit"),
                           QStringLiteral("edited-1F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=second edit")}
            << QByteArray("second edit");
        QTest::newRow("an edit, then a later movie in place")
            << QStringList{QStringLiteral("edited-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4=dropped edit"),
                           QStringLiteral("video.mov=later movie")}
            << QByteArray("later movie");
    }
    void whatAKillLeftOfAnEditIsSettledAtTheNextStart()
    {
        QFETCH(QStringList, left);
        QFETCH(QByteArray, draft);
        const QString uid = QStringLiteral("lena");
        const QDir folder(ComposerDraft::folder(uid));
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
        // The earlier draft comes first and so has the oldest time. A row may name video.mov
        // again, which then overwrites this content and gives the file a newer time.
        QStringList entries{QStringLiteral("video.mov=earlier")};
        entries += left;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString name = entries.at(i).section(u'=', 0, 0);
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Takes everything after the first "=", so a content that has further ones stays
            // whole.
            file.write(entries.at(i).section(u'=', 1).toUtf8());
            // The bytes have to be out before the time is set; writing them later, on closing,
            // would replace it with the present.
            QVERIFY(file.flush());
            // Ten seconds lie between neighbouring files, so their order is clear even where file
            // times are coarse. Starting 600 s back keeps all of them in the past.
            QVERIFY(file.setFileTime(earlier.addSecs(10 * i), QFileDevice::FileModificationTime));
        }

        // The next start, on the same data folder.
        const QByteArray systemTemporary = qgetenv("TMPDIR");
        // Qt takes the temporary folder from this variable on Unix, so the start does its
        // temporary work inside the test's own folder. The process shares the variable, hence the
        // restoring afterwards.
        qputenv("TMPDIR", temporary->path().toUtf8());
        startComposer(support->path());
        // A null value means that the variable was not set, which is different from set but empty;
        // the two are restored differently.
        if (systemTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", systemTemporary);
        QTRY_VERIFY(DraftDisk::idle());
        QCOMPARE(draftTestFileBytes(folder.filePath(QStringLiteral("video.mov"))), draft);
        // Goes by the row's name, so a renamed row has to be renamed here too. It is the one row
        // with a readable record and no finished rendering.
        const bool pendingStays = QString(QTest::currentDataTag()) == QLatin1String("an edit's choices, cut off while rendering");
        QStringList kept{QStringLiteral(".nobackup"), QStringLiteral("video.mov")};
        // Put between the two others because the listing is sorted by name.
        if (pendingStays)
            kept.insert(1, QStringLiteral("edit.json"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), kept);
        QCOMPARE(ComposerDraft::readDraft(folder.path()).editPending, pendingStays);
    }

    // The rider's choices of an edit are read back only whole and sound: a damaged or foreign
    // record renders nothing (and never names a file outside the draft folder).
    void aPendingEditIsReadOnlyWhenSound_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("read");
        const QByteArray sound = PendingEditFile::encode(draftTestEdit());
        // Replaces one field of a sound record, so that a refused row has a single cause.
        const auto with = [&sound](const char *field, const QJsonValue &value) {
            QJsonObject record = QJsonDocument::fromJson(sound).object();
            record.insert(QLatin1String(field), value);
            return QJsonDocument(record).toJson();
        };
        QTest::newRow("sound") << sound << true;
        QTest::newRow("not JSON") << QByteArray("edit") << false;
        QTest::newRow("cut short") << sound.left(sound.size() / 2) << false;
        QTest::newRow("a later version") << with("version", 2) << false;
        QTest::newRow("an id that is a path") << with("id", QStringLiteral("../../0f8e0c2a-1b3d-4c5e-8f90-12345678")) << false;
        QTest::newRow("a source elsewhere") << with("source", QStringLiteral("../other/video.mov")) << false;
        // The start stays at 2.0, so the range has no length.
        QTest::newRow("an empty range") << with("end", 2.0) << false;
        QTest::newRow("a negative start") << with("start", -1.0) << false;
        QTest::newRow("no speed") << with("speed", 0.0) << false;
        // The same number as in the sound record but of the wrong type: text is not converted.
        QTest::newRow("a speed as text") << with("speed", QStringLiteral("1.5")) << false;
        QTest::newRow("no filter") << with("filter", QString()) << false;
    }
    void aPendingEditIsReadOnlyWhenSound()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, read);
        const std::optional<PendingEdit> edit = PendingEditFile::decode(record);
        QCOMPARE(edit.has_value(), read);
        if (read)
            QCOMPARE(*edit, draftTestEdit());
    }

    // A pending edit is the draft's until a movie is put in place: a later pick ends it, and its
    // rendering, finished after that, is dropped and the pick stays.
    void aMovieInPlaceEndsThePendingEdit()
    {
        const QString uid = QStringLiteral("lena");
        const QString folder = ComposerDraft::folderPath(uid);
        QVERIFY(saveDraftVideo(movie(QStringLiteral("ride.mov"), "ride"), uid));
        const quint64 before = ComposerDraft::version(uid);
        ComposerDraft::keepPendingEdit(folder, draftTestEdit());
        // Keeping an edit counts as a change of the draft, so a publish that began before it will
        // not clear the draft.
        QVERIFY(ComposerDraft::version(uid) != before);
        // The record is written by the drafts' disk; it has to be there before it is read back.
        QTRY_VERIFY(DraftDisk::idle());
        QVERIFY(awaitTask(ComposerDraft::load(uid, false)).editPending);
        // Another pending edit's end leaves this one.
        ComposerDraft::dropPendingEdit(folder, QStringLiteral("1f8e0c2a-1b3d-4c5e-8f90-123456789abc"));
        QTRY_VERIFY(DraftDisk::idle());
        QCOMPARE(ComposerDraft::pendingEditIn(folder), std::optional<PendingEdit>(draftTestEdit()));

        // Adopting a movie also removes the edit's record, and that is what later tells a late
        // rendering that it is no longer wanted.
        QVERIFY(saveDraftVideo(movie(QStringLiteral("later.mov"), "later"), uid));
        QVERIFY(!ComposerDraft::pendingEditIn(folder));
        const QString rendered = ComposerDraft::finishedEditPath(folder, draftTestEditId);
        // Plays a rendering that ends after the later pick, under the name the editor would give
        // it.
        QVERIFY(writeDraftTestFile(rendered, "edit"));
        const ComposerDraft::StoredVideo adopted =
            awaitTask(ComposerDraft::adoptPendingEdit(folder, rendered, draftTestEditId));
        // The record with this id is gone, so the rendering is deleted instead of replacing the
        // later movie.
        QCOMPARE(adopted.outcome, ComposerDraft::StoredVideo::Outcome::dropped);
        QVERIFY(!QFileInfo::exists(rendered));
        QCOMPARE(draftTestFileBytes(*ComposerDraft::video(uid)), QByteArray("later"));
    }

    void clearingRemovesTheWholeFolder()
    {
        QVERIFY(saveDraftVideo(movie(QStringLiteral("a.mov"), "movie"), QStringLiteral("lena")));
        ComposerDraft::saveCaption(QStringLiteral("lena"), QStringLiteral("Hallo"));
        QTRY_VERIFY(DraftFileWriter::idle());
        // Read before the clear, because folder() creates the folder again if it is missing.
        const QString folder = ComposerDraft::folder(QStringLiteral("lena"));
        ComposerDraft::clear(QStringLiteral("lena"));
        QTRY_VERIFY(DraftDisk::idle());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!ComposerDraft::video(QStringLiteral("lena")));
        QCOMPARE(ComposerDraft::caption(QStringLiteral("lena")), QString());
        // No picture was ever saved here; asking for one in a cleared draft gives none and does
        // not fail.
        QVERIFY(!ComposerDraft::image(QStringLiteral("lena")));
    }

    void aFreshAccountHasNoMovieButAnEmptyFolder()
    {
        // Asking for the movie of an account without a draft gives nothing; the folder appears
        // with the call to folder() below.
        QVERIFY(!ComposerDraft::video(QStringLiteral("new")));
        QVERIFY(QFileInfo(ComposerDraft::folder(QStringLiteral("new"))).isDir());
    }

    void temporaryMoviesAreNamedByRoleAndUuid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("a picked movie") << "picked-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov" << true;
        // The id is accepted in small letters as well as in capitals, as the other rows have it.
        QTest::newRow("an edit") << "edited-0f8e0c2a-1b3d-4c5e-8f90-123456789abc.mp4" << true;
        QTest::newRow("an upload copy") << "upload-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov" << true;
        QTest::newRow("a picked picture's shown copy") << "picked-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.jpg" << true;
        QTest::newRow("a preview's copy") << "preview-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mp4" << true;
        QTest::newRow("another prefix") << "movie-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov" << false;
        QTest::newRow("no uuid") << "picked-holiday.mov" << false;
        QTest::newRow("another extension") << "picked-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.txt" << false;
        // The last part alone would be a valid name. The path in front of it has to make it
        // refused, since accepted names may be deleted.
        QTest::newRow("a path") << "../picked-0F8E0C2A-1B3D-4C5E-8F90-123456789ABC.mov" << false;
    }
    void temporaryMoviesAreNamedByRoleAndUuid()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(TemporaryMovies::isTemporaryName(name), temporary);
    }

    void newTemporaryPathsNeverRepeat()
    {
        const QString first = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".mov"));
        const QString second = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".mov"));
        // The test writes no file between the two calls, so the names have to differ by themselves
        // and not because the first is taken.
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(temporary->path()).absoluteFilePath());
        QVERIFY(TemporaryMovies::isTemporaryName(QFileInfo(first).fileName()));
        // Seven characters for the prefix, 36 for the id with its hyphens and 4 for the extension
        // make 47; braces around the id would make it longer.
        QCOMPARE(QFileInfo(first).fileName().size(), QStringLiteral("picked-").size() + 36 + 4);
    }

    void theSweepAtStartRemovesOnlyLeftOverMovies()
    {
        const QString picked = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".mov"));
        const QString edited = TemporaryMovies::newPath(TemporaryMovies::editedPrefix, QStringLiteral(".mp4"));
        const QString upload = TemporaryMovies::newPath(TemporaryMovies::uploadPrefix, QStringLiteral(".mp4"));
        for (const QString &path : {picked, edited, upload})
            QVERIFY(writeDraftTestFile(path, "left over"));
        // Lies in the same folder with a movie's extension, but its name has neither a known
        // prefix nor an id.
        const QString other = movie(QStringLiteral("holiday.mov"), "keep");

        // The sweep gives the number of files it removed.
        QCOMPARE(TemporaryMovies::sweep(), 3);
        QVERIFY(!QFileInfo::exists(picked) && !QFileInfo::exists(edited) && !QFileInfo::exists(upload));
        QVERIFY(QFileInfo::exists(other));
        // Removing one by name reaches only a temporary movie of the temporary folder.
        QVERIFY(!TemporaryMovies::remove(other));
        QVERIFY(QFileInfo::exists(other));
    }

    // Two apps on two data folders at once (or two tests side by side): the second one's sweep at
    // start leaves the movie the first is rendering alone; the first one's next start removes it.
    void eachDataFolderSweepsOnlyItsOwnTemporaryMovies()
    {
        const QByteArray systemTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary->path().toUtf8());
        // Created after the variable is set, so this second data folder lies inside the test's
        // temporary folder.
        const QTemporaryDir other;
        // The start chooses the temporary folder that belongs to this data folder, so the path
        // below has to be asked for after it.
        startComposer(support->path());
        const QString rendering = TemporaryMovies::newPath(TemporaryMovies::editedPrefix, QStringLiteral(".mp4"));
        QVERIFY(writeDraftTestFile(rendering, "half a movie"));
        // The mask takes the bits of the group and of others; none may be set, so the folder is
        // open to its owner alone.
        QCOMPARE(QFileInfo(QFileInfo(rendering).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());

        // A second start in the same process plays the other app. It also moves
        // ComposerFolders::current() to the other data folder's temporary folder, which the second
        // check below relies on.
        startComposer(other.path());
        QVERIFY(QFileInfo::exists(rendering));
        QVERIFY(ComposerFolders::current().temporary != QFileInfo(rendering).absolutePath());

        // Back on the first data folder, the unfinished movie counts as left over, since a new
        // start has no rendering of its own under way yet.
        startComposer(support->path());
        QVERIFY(!QFileInfo::exists(rendering));
        if (systemTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", systemTemporary);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ComposerDraftTest)
#include "ComposerDraftTest.moc"
