#include "ComposerDraft.h"

#include "ComposerFolders.h"
#include "DraftClears.h"
#include "DraftDisk.h"
#include "DraftFileWriter.h"
#include "OwnerOnlyFiles.h"

#include "core/PrivateFiles.h"
#include "core/WorkerPool.h"

#include "text/Graphemes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString draftsFolder = QStringLiteral("ComposerDrafts");
const QString videoName = QStringLiteral("video.mov");
// A copy on its way to become the draft movie: "incoming-" and a UUID, so that copies running at
// once never share a file. Earlier versions used the one name "incoming.mov".
const QString incomingPrefix = QStringLiteral("incoming-");
const QString incomingSuffix = QStringLiteral(".mov");
const QString singleIncomingName = QStringLiteral("incoming.mov");
const QString captionName = QStringLiteral("caption.txt");
const QString imageName = QStringLiteral("image.jpg");
// Marks a folder to be left out of backups: the desktop has no flag for it as the phone has, so a
// marker file that backup tools can be told to honour stands in.
const QString backupExclusionName = QStringLiteral(".nobackup");
// Beside an account's folder while its deletion is under way.
const QString deletionNoteSuffix = QStringLiteral(".deleting");

// An edit rendered into the draft folder, while it is written and once it is whole.
const QString renderingPrefix = QStringLiteral("rendering-");
const QString editedPrefix = QStringLiteral("edited-");
const QString editSuffix = QStringLiteral(".mp4");
// The rider's choices of an edit whose rendering is not the draft movie yet.
const QString pendingEditName = QStringLiteral("edit.json");

bool isIncomingName(const QString &fileName)
{
    return (fileName.startsWith(incomingPrefix) && fileName.endsWith(incomingSuffix)) || fileName == singleIncomingName;
}

bool isRenderingName(const QString &fileName)
{
    return fileName.startsWith(renderingPrefix) && fileName.endsWith(editSuffix);
}

bool isEditName(const QString &fileName)
{
    return fileName.startsWith(editedPrefix) && fileName.endsWith(editSuffix);
}

// An edit the editor rendered into the account's draft folder `folder`; by the names alone, so the
// main thread may ask.
bool isEditIn(const QString &path, const QString &folder)
{
    const QString cleaned = QDir::cleanPath(path);
    return isEditName(QFileInfo(cleaned).fileName()) && cleaned.section(u'/', 0, -2) == QDir::cleanPath(folder);
}

// Syncs what `path` names (a file or a folder) to the disk, so that a rename made after it or in it
// outlives a kill or a power loss.
bool syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool renameDurably(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncToDisk(QFileInfo(to).absolutePath());
    return true;
}

// A movie was put in place: a pending edit of the movie it replaced is over.
void endPendingEditIn(const QString &folder)
{
    QFile::remove(QDir(folder).filePath(pendingEditName));
}

// What an earlier run that ended mid-way left in one draft folder (settleLeftEdits()).
void settleLeftEditsIn(const QString &folder)
{
    const QDir draft(folder);
    // A pending edit whose rendering was finished ends here, with the rendering put in place or
    // outdone by a later movie; an unreadable one is of no use.
    const std::optional<PendingEdit> pending = ComposerDraft::pendingEditIn(folder);
    if (!pending || QFileInfo::exists(ComposerDraft::finishedEditPath(folder, pending->id)))
        endPendingEditIn(folder);
    QFileInfoList edits;
    for (const QFileInfo &file : draft.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (isEditName(file.fileName()))
            edits.append(file);
        else if (isRenderingName(file.fileName()) || isIncomingName(file.fileName()))
            QFile::remove(file.absoluteFilePath());
    }
    // Each edit was given after the one before it had been rendered: the newest one is the rider's last.
    std::sort(edits.begin(), edits.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    // A draft movie put in place after the newest edit was given came later still.
    const QFileInfo current(draft.filePath(videoName));
    const bool newest = !edits.isEmpty() && (!current.exists() || current.lastModified() < edits.last().lastModified());
    for (qsizetype i = 0; i < edits.size() - (newest ? 1 : 0); ++i)
        QFile::remove(edits.at(i).absoluteFilePath());
    if (newest)
        renameDurably(edits.last().absoluteFilePath(), current.absoluteFilePath());
}

// What this run knows of a draft folder's changes, by its path. Only the main thread reads or
// changes it. Both values are marks of one counter, so a value never comes back.
struct DraftChanges
{
    // Changed with every change asked for and every clear.
    quint64 version = 0;
    // The newest movie given to the draft; a clear changes it too, so a movie still on its way is dropped.
    quint64 movie = 0;
    // Movies on their way: their copies in the folder are no earlier run's leftovers.
    int storing = 0;
    // The editor works on the draft movie (hold()); a published draft's clear waits meanwhile.
    int holds = 0;
    std::optional<quint64> heldPublished;
};

QHash<QString, DraftChanges> &draftChanges()
{
    static QHash<QString, DraftChanges> changes;
    return changes;
}

quint64 newMark()
{
    static quint64 last = 0;
    return ++last;
}

void noteChange(const QString &folder)
{
    draftChanges()[folder].version = newMark();
}

std::optional<QByteArray> readDraftFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Looking makes nothing: a draft read after a clear leaves no folder behind.
std::optional<QString> videoIn(const QString &folder)
{
    const QString path = QDir(folder).filePath(videoName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QString deletionNoteOf(const QString &folder)
{
    return folder + deletionNoteSuffix;
}

QString captionIn(const QString &folder)
{
    return QString::fromUtf8(readDraftFile(QDir(folder).filePath(captionName)).value_or(QByteArray()));
}

} // namespace

namespace ComposerDraft {

QString folderName(const QString &uid)
{
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString folderPath(const QString &uid)
{
    return QDir(ComposerFolders::current().applicationSupport).filePath(draftsFolder + u'/' + folderName(uid));
}

void makeFolder(const QString &path)
{
    // Both the parent and the account's folder: the parent's list of names tells who has a draft.
    makePrivateFolder(QFileInfo(path).absolutePath());
    makePrivateFolder(path);
    const QString marker = QDir(path).filePath(backupExclusionName);
    if (!QFileInfo::exists(marker))
        OwnerOnlyFiles::write(marker, {});
}

QString folder(const QString &uid)
{
    const QString path = folderPath(uid);
    makeFolder(path);
    return path;
}

std::optional<QString> copyVideo(const QString &path, const QString &folder)
{
    const QDir draft(folder);
    const QString destination = draft.filePath(videoName);
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(destination).absoluteFilePath())
        return destination;
    const QString copy =
        draft.filePath(incomingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + incomingSuffix);
    if (!OwnerOnlyFiles::copy(path, copy))
        return std::nullopt;
    return copy;
}

std::optional<QString> adoptVideo(const QString &copy, const QString &folder)
{
    // The copy lies in the folder: it is there, or the copy is gone with it.
    const QString destination = QDir(folder).filePath(videoName);
    if (copy == destination)
        return destination;
    // rename(2) replaces the earlier draft in one step: there is never a moment without a draft movie.
    // An edit that cannot be put in place stays for the sheet, which shows it from there.
    if (!renameDurably(copy, destination)) {
        if (isIncomingName(QFileInfo(copy).fileName()))
            discardCopy(copy);
        return std::nullopt;
    }
    endPendingEditIn(folder);
    return destination;
}

void discardCopy(const QString &copy)
{
    const QString name = QFileInfo(copy).fileName();
    if (isIncomingName(name) || isEditName(name) || isRenderingName(name))
        QFile::remove(copy);
}

QString newRenderingPath(const QString &folder)
{
    return QDir(folder).filePath(renderingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                 editSuffix);
}

std::optional<QString> finishRendering(const QString &rendering, const QString &editId)
{
    const QFileInfo info(rendering);
    const QString finished = editId.isEmpty()
                                 ? info.dir().filePath(editedPrefix + info.fileName().mid(renderingPrefix.size()))
                                 : finishedEditPath(info.path(), editId);
    if (!isRenderingName(info.fileName()) || !syncToDisk(rendering) || !renameDurably(rendering, finished)) {
        QFile::remove(rendering);
        return std::nullopt;
    }
    return finished;
}

void settleLeftEdits()
{
    const QString parent = QDir(ComposerFolders::current().applicationSupport).filePath(draftsFolder);
    std::function<bool()> settle = [parent] {
        const QDir drafts(parent);
        for (const QString &account : drafts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            settleLeftEditsIn(drafts.filePath(account));
        return true;
    };
    DraftDisk::run(std::move(settle));
}

void keepPendingEdit(const QString &folder, const PendingEdit &edit)
{
    noteChange(folder);
    std::function<bool()> write = [folder, edit] {
        makeFolder(folder);
        QString error;
        return writePrivateFile(QDir(folder).filePath(pendingEditName), PendingEditFile::encode(edit), &error);
    };
    DraftDisk::run(std::move(write));
}

QCoro::Task<> dropPendingEdit(QString folder, QString id)
{
    std::function<bool()> drop = [folder, id] {
        const std::optional<PendingEdit> pending = pendingEditIn(folder);
        if (!pending || pending->id != id)
            return false;
        endPendingEditIn(folder);
        return true;
    };
    co_await DraftDisk::run(std::move(drop));
}

bool isDraftMovieOf(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(QDir(folder).filePath(videoName));
}

std::optional<PendingEdit> pendingEditIn(const QString &folder)
{
    const std::optional<QByteArray> bytes = readDraftFile(QDir(folder).filePath(pendingEditName));
    return bytes ? PendingEditFile::decode(*bytes) : std::nullopt;
}

QString finishedEditPath(const QString &folder, const QString &id)
{
    return QDir(folder).filePath(editedPrefix + id + editSuffix);
}

QCoro::Task<StoredVideo> adoptPendingEdit(QString folder, QString rendered, QString id)
{
    std::function<std::optional<QString>()> adopt = [folder, rendered, id]() -> std::optional<QString> {
        const std::optional<PendingEdit> pending = pendingEditIn(folder);
        if (!pending || pending->id != id) {
            discardCopy(rendered);
            return std::nullopt;
        }
        return adoptVideo(rendered, folder);
    };
    const std::optional<QString> draft = co_await DraftDisk::run(std::move(adopt));
    if (!draft)
        co_return StoredVideo{StoredVideo::Outcome::dropped, {}};
    noteChange(folder);
    co_return StoredVideo{StoredVideo::Outcome::stored, *draft};
}

void sweepCopies(const QString &folder)
{
    const QDir draft(folder);
    for (const QString &name : draft.entryList(QDir::Files | QDir::Hidden)) {
        if (isIncomingName(name))
            QFile::remove(draft.filePath(name));
    }
}

std::optional<QString> video(const QString &uid)
{
    return videoIn(folderPath(uid));
}

QString caption(const QString &uid)
{
    return captionIn(folderPath(uid));
}

std::optional<QByteArray> image(const QString &uid)
{
    return readDraftFile(QDir(folderPath(uid)).filePath(imageName));
}

Draft readDraft(const QString &folder)
{
    return Draft{captionIn(folder), videoIn(folder), readDraftFile(QDir(folder).filePath(imageName)),
                 pendingEditIn(folder).has_value()};
}

QCoro::Task<Draft> load(QString uid, bool sweep)
{
    const QDir folder(folderPath(uid));
    // A movie still on its way, given by a sheet gone since, keeps its copy.
    sweep = sweep && draftChanges().value(folderPath(uid)).storing == 0;
    std::function<Draft()> read = [path = folder.path(), sweep] {
        if (sweep)
            sweepCopies(path);
        return readDraft(path);
    };
    Draft draft = co_await DraftDisk::run(std::move(read));
    // Saves asked while the read waited for its turn may not be on the disk yet: they are newer.
    if (std::optional<QByteArray> caption = DraftFileWriter::unwritten(folder.filePath(captionName)))
        draft.caption = QString::fromUtf8(*caption);
    if (std::optional<QByteArray> image = DraftFileWriter::unwritten(folder.filePath(imageName)))
        draft.image = std::move(image);
    co_return draft;
}

QCoro::Task<StoredVideo> storeVideo(QString uid, QString path)
{
    const QString folder = folderPath(uid);
    const quint64 movie = newMark();
    draftChanges()[folder].movie = movie;
    noteChange(folder);
    ++draftChanges()[folder].storing;
    const auto stored = qScopeGuard([folder] { --draftChanges()[folder].storing; });
    const auto superseded = [folder, movie] { return draftChanges().value(folder).movie != movie; };
    // The folder is made in turn with the draft's other disk work: after a clear asked before, and
    // after the sweep of an opening, which would otherwise take this movie's copy for a leftover.
    std::function<bool()> prepare = [folder] {
        makeFolder(folder);
        return true;
    };
    co_await DraftDisk::run(std::move(prepare));
    if (superseded())
        co_return StoredVideo{StoredVideo::Outcome::dropped, {}};
    // A long movie takes seconds to copy: it is copied beside the draft's other disk work, and only
    // put in place in turn with it. An edit rendered into the draft folder is put in place as it is.
    std::optional<QString> copied = path;
    if (!isEditIn(path, folder)) {
        std::function<std::optional<QString>()> copy = [path, folder] { return copyVideo(path, folder); };
        copied = co_await ComposerWork::runInBackground(std::move(copy));
    }
    if (superseded()) {
        if (copied)
            (void)QtConcurrent::run(&workerPool(), [copy = *copied] { discardCopy(copy); });
        co_return StoredVideo{StoredVideo::Outcome::dropped, {}};
    }
    if (!copied)
        co_return StoredVideo{StoredVideo::Outcome::failed, {}};
    // Asked now, the move comes before any clear or later movie asked after this point.
    std::function<std::optional<QString>()> adopt = [copy = *copied, folder] { return adoptVideo(copy, folder); };
    const std::optional<QString> draft = co_await DraftDisk::run(std::move(adopt));
    if (!draft)
        co_return StoredVideo{StoredVideo::Outcome::failed, {}};
    noteChange(folder);
    co_return StoredVideo{StoredVideo::Outcome::stored, *draft};
}

QCoro::Task<> clear(QString uid)
{
    const QString path = folderPath(uid);
    const quint64 cleared = draftChanges().value(path).version;
    noteChange(path);
    draftChanges()[path].movie = newMark();
    // A caption typed just before would otherwise bring the folder's draft back once written.
    DraftFileWriter::forget(path);
    // The note of a deletion goes last: cut off before, the next start removes what is left.
    std::function<bool()> remove = [path] {
        const bool removed = QDir(path).removeRecursively();
        if (removed)
            QFile::remove(deletionNoteOf(path));
        return removed;
    };
    QCoro::Task<bool> removal = DraftDisk::run(std::move(remove));
    Q_EMIT DraftClears::current().cleared(uid, cleared);
    co_await removal;
}

QCoro::Task<> noteDeletion(QString uid)
{
    std::function<bool()> write = [note = deletionNoteOf(folderPath(uid))] {
        QString error;
        return writePrivateFile(note, {}, &error);
    };
    co_await DraftDisk::run(std::move(write));
}

void dropDeletionNote(const QString &uid)
{
    std::function<bool()> remove = [note = deletionNoteOf(folderPath(uid))] { return QFile::remove(note); };
    DraftDisk::run(std::move(remove));
}

void settleDeletions(const std::optional<QString> &signedIn)
{
    const QString parent = QDir(ComposerFolders::current().applicationSupport).filePath(draftsFolder);
    const QString kept = signedIn ? folderName(*signedIn) : QString();
    std::function<bool()> settle = [parent, kept] {
        const QDir drafts(parent);
        for (const QString &note : drafts.entryList({u'*' + deletionNoteSuffix}, QDir::Files | QDir::Hidden)) {
            const QString name = note.chopped(deletionNoteSuffix.size());
            if (name != kept && !QDir(drafts.filePath(name)).removeRecursively())
                continue;
            QFile::remove(drafts.filePath(note));
        }
        return true;
    };
    DraftDisk::run(std::move(settle));
}

quint64 version(const QString &uid)
{
    return draftChanges().value(folderPath(uid)).version;
}

void clearPublished(const QString &uid, quint64 published)
{
    if (version(uid) != published)
        return;
    DraftChanges &changes = draftChanges()[folderPath(uid)];
    if (changes.holds > 0) {
        changes.heldPublished = published;
        return;
    }
    clear(uid);
}

void hold(const QString &uid)
{
    ++draftChanges()[folderPath(uid)].holds;
}

void release(const QString &uid)
{
    DraftChanges &changes = draftChanges()[folderPath(uid)];
    if (changes.holds == 0 || --changes.holds > 0)
        return;
    const std::optional<quint64> published = std::exchange(changes.heldPublished, std::nullopt);
    if (published)
        clearPublished(uid, *published);
}

void saveCaption(const QString &uid, const QString &text)
{
    const QString folder = folderPath(uid);
    noteChange(folder);
    DraftFileWriter::write(QDir(folder).filePath(captionName), Graphemes::left(text, captionLimit).toUtf8());
}

void saveImage(const QString &uid, const QByteArray &jpeg)
{
    const QString folder = folderPath(uid);
    noteChange(folder);
    DraftFileWriter::write(QDir(folder).filePath(imageName), jpeg);
}

} // namespace ComposerDraft
