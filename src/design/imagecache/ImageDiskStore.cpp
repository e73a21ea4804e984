/*
 * Reads and writes image files in one folder and keeps no index in memory, so the folder itself is
 * the only record of what is stored. Both read() and decodeAndStore() decode through
 * decodeImage(), and bytes that give no image are never written. The two paths meet in the
 * modification time: a write or a hit renews it, and evictBeyondLimit(), run after a store,
 * deletes by it.
 */
#include "ImageDiskStore.h"

#include "ImageCacheLog.h"
#include "ImageDecoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

ImageDiskStore::ImageDiskStore(QString directory, ImageCacheLimits limits)
    : m_directory(std::move(directory)), m_limits(limits)
{
}

QString ImageDiskStore::filePath(const QString &key) const
{
    return m_directory + QLatin1Char('/') + key;
}

QImage ImageDiskStore::read(const QString &key) const
{
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads one byte past the cap, so a file grown beyond it is seen without reading it whole.
    const QByteArray bytes = file.read(m_limits.maxImageBytes + 1);
    QImage image;
    if (bytes.size() <= m_limits.maxImageBytes)
        image = decodeImage(bytes, m_limits.decodeAllocationLimitMiB);
    // An oversized file was never decoded, so it ends here with a null image just as undecodable
    // bytes do.
    if (image.isNull()) {
        qCDebug(lcImageCache) << "removing unusable cache file" << file.fileName();
        file.remove();
        return {};
    }
    file.close();
    // The modification time records the last use; a file that cannot be touched is still served.
    QFile used(file.fileName());
    // Append mode gives setFileTime() the open handle it needs without emptying the file.
    if (used.open(QIODevice::Append))
        used.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return image;
}

QImage ImageDiskStore::decodeAndStore(const QString &key, const QByteArray &bytes) const
{
    QImage image = decodeImage(bytes, m_limits.decodeAllocationLimitMiB);
    if (image.isNull())
        return {};
    QDir().mkpath(m_directory);
    QSaveFile file(filePath(key));
    // QSaveFile writes to a temporary file until commit(), so a failed write leaves an earlier
    // file under this key intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCDebug(lcImageCache) << "could not write cache file" << file.fileName() << file.errorString();
    evictBeyondLimit();
    return image;
}

void ImageDiskStore::evictBeyondLimit() const
{
    QFileInfoList files = QDir(m_directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    if (total <= m_limits.diskSizeLimit)
        return;
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    // With a limit of 256 MiB, files of 10, 20 and 240 MiB (oldest first) lose the first two: 270,
    // 260, then 240. A file that cannot be removed still counts, so the next oldest goes too.
    for (const QFileInfo &file : files) {
        if (total <= m_limits.diskSizeLimit)
            break;
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}
