/*
 * Writes files with owner-only permissions and handles what interrupted or damaged ones leave
 * behind. writePrivateFile() makes a missing folder first, then replaces the file through a
 * temporary twin. keepDamagedCopy() sets a copy aside under a name not yet taken, and both cleanup
 * functions end in one folder scan driven by a pattern.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool makePrivateFolder(const QString &folder)
{
    return QDir().mkpath(folder) && QFile::setPermissions(folder, ownerOnlyFolder);
}

bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !makePrivateFolder(folder)) {
        *error = QStringLiteral("the folder of %1 cannot be created").arg(path);
        return false;
    }
    // Returning before commit() has succeeded discards the twin, so a failed step leaves the old
    // file at `path` as it was.
    QSaveFile file(path);
    // The temporary twin gets these permissions before it holds a byte, and keeps them on commit.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString keepDamagedCopy(const QString &path, const QString &suffix)
{
    const QByteArray damaged = contentsOf(path);
    const QString base = path + suffix;
    QString copy = base;
    // For "a" and ".damaged" this tries "a.damaged", "a.damaged-2", "a.damaged-3" and so on, until
    // a name is free or already holds the same bytes.
    for (int n = 2; QFileInfo::exists(copy); ++n) {
        if (contentsOf(copy) == damaged)
            return copy;
        copy = base + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::copy(path, copy))
        return {};
    QFile::setPermissions(copy, ownerOnlyFile);
    return copy;
}

void removeLeftoverTwins(const QString &path)
{
    const QFileInfo file(path);
    // No name: no file, and nothing of the current folder is taken for its twins.
    if (file.fileName().isEmpty())
        return;
    // Escaped, so that the dot in "a.db" matches only a dot.
    removeLeftoverTwinsIn(file.absolutePath(), QRegularExpression::escape(file.fileName()));
}

void removeLeftoverTwinsIn(const QString &folder, const QString &namePattern)
{
    if (folder.isEmpty() || namePattern.isEmpty())
        return;
    // The group keeps alternatives between the anchors: without it, "a|b" would match any name
    // that starts with "a".
    const QRegularExpression twin(QStringLiteral("^(?:%1)\\.[A-Za-z0-9]{6}$").arg(namePattern));
    QDir dir(folder);
    // The wildcard only narrows the listing; the expression above decides what is removed.
    const QStringList names = dir.entryList({QStringLiteral("*.??????")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString &name : names) {
        if (twin.match(name).hasMatch())
            dir.remove(name);
    }
}
