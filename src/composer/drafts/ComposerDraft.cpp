#include "ComposerDraft.h"

#include "ComposerFolders.h"
#include "DraftFileWriter.h"
#include "OwnerOnlyFiles.h"

#include "core/PrivateFiles.h"

#include "text/Graphemes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace {

const QString draftsFolder = QStringLiteral("ComposerDrafts");
const QString videoName = QStringLiteral("video.mov");
// A copy on its way to become the draft movie: "incoming-" and a UUID, so that copies running at
// once never share a file.
const QString incomingPrefix = QStringLiteral("incoming-");
const QString incomingSuffix = QStringLiteral(".mov");
const QString captionName = QStringLiteral("caption.txt");
const QString imageName = QStringLiteral("image.jpg");
// Marks a folder to be left out of backups: the desktop has no flag for it as the phone has, so a
// marker file that backup tools can be told to honour stands in.
const QString backupExclusionName = QStringLiteral(".nobackup");

bool isIncomingName(const QString &fileName)
{
    return fileName.startsWith(incomingPrefix) && fileName.endsWith(incomingSuffix);
}

// The newest bytes saved for the file at `path`: those still waiting for their write, else the file's.
std::optional<QByteArray> readDraftFile(const QString &path)
{
    if (std::optional<QByteArray> unwritten = DraftFileWriter::unwritten(path))
        return unwritten;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

namespace ComposerDraft {

QString folderName(const QString &uid)
{
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString folder(const QString &uid)
{
    const QString path =
        QDir(ComposerFolders::current().applicationSupport).filePath(draftsFolder + u'/' + folderName(uid));
    // Both the parent and the account's folder: the parent's list of names tells who has a draft.
    makePrivateFolder(QFileInfo(path).absolutePath());
    makePrivateFolder(path);
    const QString marker = QDir(path).filePath(backupExclusionName);
    if (!QFileInfo::exists(marker))
        OwnerOnlyFiles::write(marker, {});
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

std::optional<QString> adoptVideo(const QString &copy, const QString &uid)
{
    const QString destination = QDir(folder(uid)).filePath(videoName);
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

void sweepCopies(const QString &uid)
{
    const QDir draft(folder(uid));
    for (const QString &name : draft.entryList(QDir::Files | QDir::Hidden)) {
        if (isIncomingName(name))
            QFile::remove(draft.filePath(name));
    }
}

std::optional<QString> video(const QString &uid)
{
    const QString path = QDir(folder(uid)).filePath(videoName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

void clear(const QString &uid)
{
    const QString path = folder(uid);
    // A caption typed just before would otherwise bring the folder's draft back once written.
    DraftFileWriter::forget(path);
    QDir(path).removeRecursively();
}

void saveCaption(const QString &uid, const QString &text)
{
    DraftFileWriter::write(QDir(folder(uid)).filePath(captionName), Graphemes::left(text, captionLimit).toUtf8());
}

void saveImage(const QString &uid, const QByteArray &jpeg)
{
    DraftFileWriter::write(QDir(folder(uid)).filePath(imageName), jpeg);
}

QString caption(const QString &uid)
{
    return QString::fromUtf8(readDraftFile(QDir(folder(uid)).filePath(captionName)).value_or(QByteArray()));
}

std::optional<QByteArray> image(const QString &uid)
{
    return readDraftFile(QDir(folder(uid)).filePath(imageName));
}

} // namespace ComposerDraft
