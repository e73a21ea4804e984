#include "DataFolder.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

QString lockFileName()
{
    return QStringLiteral("quillmere.lock");
}

QString inUse(const QString &path, qint64 pid, bool german)
{
    const QString folder = QDir::toNativeSeparators(path);
    if (german) {
        return QStringLiteral("Ein anderes Quillmere (Prozess %2) hat den Datenordner %1 schon geöffnet. Beende es "
                              "zuerst, oder wähle mit --data-dir einen anderen Ordner.")
            .arg(folder)
            .arg(pid);
    }
    return QStringLiteral("Another Quillmere (process %2) already has the data folder %1 open. Quit it first, or "
                          "choose another folder with --data-dir.")
        .arg(folder)
        .arg(pid);
}

QString unusable(const QString &path, bool german)
{
    const QString folder = QDir::toNativeSeparators(path);
    return german ? QStringLiteral("Der Datenordner %1 kann nicht angelegt oder gesperrt werden.").arg(folder)
                  : QStringLiteral("The data folder %1 cannot be created or locked.").arg(folder);
}

// The temporary twin of a file that the backend replaces in one step: the file's name, a dot and six
// letters or digits. Only the backend's own files are matched, never a rider's mail or a LevelDB file.
bool isLeftoverTwin(const QString &name)
{
    static const QRegularExpression twin(
        QStringLiteral("^(accounts\\.json|index\\.json|settings\\.ini|[A-Za-z0-9]{32})\\.[A-Za-z0-9]{6}$"));
    return twin.match(name).hasMatch();
}

void makeEverythingPrivate(const QString &path)
{
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            QFile::setPermissions(entry, ownerOnlyFolder);
        } else if (isLeftoverTwin(info.fileName())) {
            QFile::remove(entry);
        } else {
            QFile::setPermissions(entry, ownerOnlyFile);
        }
    }
}

} // namespace

DataFolder::DataFolder(QString path) : m_path(std::move(path)), m_lock(m_path + QLatin1Char('/') + lockFileName())
{
    // A lock is stale only when its process is gone, however old it is.
    m_lock.setStaleLockTime(0);
}

std::unique_ptr<DataFolder> DataFolder::open(const QString &path, bool german)
{
    // Everything the app writes holds a rider's data; nothing of it is for other users of the machine.
    ::umask(S_IRWXG | S_IRWXO);
    if (!makePrivateFolder(path))
        throw DataFolderError(unusable(path, german));
    std::unique_ptr<DataFolder> folder(new DataFolder(QDir(path).absolutePath()));
    if (!folder->m_lock.tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (folder->m_lock.error() == QLockFile::LockFailedError && folder->m_lock.getLockInfo(&pid, &host, &application))
            throw DataFolderError(inUse(folder->m_path, pid, german));
        throw DataFolderError(unusable(path, german));
    }
    // Only the holder of the lock may sweep: another app's twin may be a write in progress.
    makeEverythingPrivate(folder->m_path);
    return folder;
}
