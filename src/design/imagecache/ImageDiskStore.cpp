#include "ImageDiskStore.h"

#include "ImageCacheLog.h"
#include "ImageDecoding.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

ImageDiskStore::ImageDiskStore(QString directory, ImageCacheLimits limits)
    : m_directory(std::move(directory)), m_limits(limits)
{
}

QString ImageDiskStore::filePath(const QString &key) const
{
    return m_directory + QLatin1Char('/') + key;
}

ImageDiskStore::Hit ImageDiskStore::read(const QString &key) const
{
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads one byte past the cap, so a file grown beyond it is seen without reading it whole.
    const QByteArray bytes = file.read(m_limits.maxImageBytes + 1);
    file.close();
    QImage image;
    if (bytes.size() <= m_limits.maxImageBytes)
        image = decodeImage(bytes, m_limits.decodeAllocationLimitMiB);
    if (image.isNull()) {
        qCDebug(lcImageCache) << "removing unusable cache file" << file.fileName();
        file.remove();
        return {};
    }
    return {image, bytes.size()};
}

QImage ImageDiskStore::decodeAndStore(const QString &key, const QByteArray &bytes) const
{
    QImage image = decodeImage(bytes, m_limits.decodeAllocationLimitMiB);
    if (image.isNull())
        return {};
    QDir().mkpath(m_directory);
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCDebug(lcImageCache) << "could not write cache file" << file.fileName() << file.errorString();
    return image;
}
