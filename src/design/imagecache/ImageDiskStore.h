#pragma once

#include "ImageCacheLimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The disk level of the image cache: one file per image in one folder, named by the image's key and
// holding the downloaded bytes unchanged. The folder is made when the first file is written. A copy
// is cheap and shares nothing but the folder, so every call may run on any thread.
class ImageDiskStore
{
public:
    ImageDiskStore(QString directory, ImageCacheLimits limits);

    // The image stored under `key` (null when nothing usable is stored); a hit counts as a use. A file
    // that is too large or does not decode is removed, so that the next download replaces it; a
    // missing or unreadable one is left as it is.
    QImage read(const QString &key) const;

    // Decodes `bytes` and, when they are an image, stores them under `key`, replacing any earlier
    // file in one step, and then removes the least recently used files while the folder holds more
    // than the size limit. A failed write is ignored: the image is still returned. Returns a null
    // image when the bytes are not an image, and then writes nothing.
    QImage decodeAndStore(const QString &key, const QByteArray &bytes) const;

    QString filePath(const QString &key) const;

private:
    // Files are used when written and when read; their modification time records the last use.
    void evictBeyondLimit() const;

    QString m_directory;
    ImageCacheLimits m_limits;
};
