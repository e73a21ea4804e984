/*
 * Names, recognises and deletes the composer's temporary movies. remove() and sweep() delete a
 * file only after isTemporaryName() has accepted its name, so a new prefix or extension given to
 * newPath() must also enter that pattern, or its files stay behind.
 */
#include "TemporaryMovies.h"

#include "ComposerFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace TemporaryMovies {

QString newPath(const QString &prefix, const QString &extension)
{
    return QDir(ComposerFolders::current().temporary)
        .filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + extension);
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(picked|edited|upload|preview)-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}\\.(mov|mp4|jpg)$"));
    return pattern.match(fileName).hasMatch();
}

bool remove(const QString &path)
{
    return remove(path, ComposerFolders::current().temporary);
}

bool remove(const QString &path, const QString &temporary)
{
    const QFileInfo info(path);
    if (!isTemporaryName(info.fileName()) || !info.isFile())
        return false;
    // Canonical paths make two spellings of one folder equal, such as one through a symbolic link.
    // A missing folder would give an empty path, but isFile() has just shown that the file's own
    // folder exists.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(temporary).canonicalFilePath())
        return false;
    return QFile::remove(path);
}

int sweep()
{
    const QDir folder(ComposerFolders::current().temporary);
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (isTemporaryName(name) && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace TemporaryMovies
