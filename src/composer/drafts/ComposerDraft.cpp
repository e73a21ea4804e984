#include "ComposerDraft.h"

#include "ComposerFolders.h"
#include "DraftDisk.h"
#include "DraftFileWriter.h"
#include "OwnerOnlyFiles.h"

#include "core/PrivateFiles.h"

#include "text/Graphemes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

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

bool isIncomingName(const QString &fileName)
{
    return (fileName.startsWith(incomingPrefix) && fileName.endsWith(incomingSuffix)) || fileName == singleIncomingName;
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
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(destination).constData()) != 0) {
        discardCopy(copy);
        return std::nullopt;
    }
    return destination;
}

void discardCopy(const QString &copy)
{
    if (isIncomingName(QFileInfo(copy).fileName()))
        QFile::remove(copy);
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
    return Draft{captionIn(folder), videoIn(folder), readDraftFile(QDir(folder).filePath(imageName))};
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
    // put in place in turn with it.
    std::function<std::optional<QString>()> copy = [path, folder] { return copyVideo(path, folder); };
    const std::optional<QString> copied = co_await ComposerWork::runInBackground(std::move(copy));
    if (superseded()) {
        if (copied)
            (void)QtConcurrent::run([copy = *copied] { discardCopy(copy); });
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
    noteChange(path);
    draftChanges()[path].movie = newMark();
    // A caption typed just before would otherwise bring the folder's draft back once written.
    DraftFileWriter::forget(path);
    std::function<bool()> remove = [path] { return QDir(path).removeRecursively(); };
    co_await DraftDisk::run(std::move(remove));
}

quint64 version(const QString &uid)
{
    return draftChanges().value(folderPath(uid)).version;
}

void clearPublished(const QString &uid, quint64 published)
{
    if (version(uid) == published)
        clear(uid);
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
