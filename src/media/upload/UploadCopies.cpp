#include "UploadCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace UploadCopies {

QString newName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mp4");
}

bool isCopyName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.mp4\\z"));
    return pattern.match(name).hasMatch();
}

bool remove(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isCopyName(name))
        return false;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile() || file.isSymLink())
        return false;
    return QFile::remove(file.filePath());
}

int removeAllBut(const QString &folder, const QSet<QString> &keep)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!keep.contains(name) && remove(folder, name))
            ++removed;
    }
    return removed;
}

} // namespace UploadCopies
