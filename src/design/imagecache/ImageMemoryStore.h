#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

// The memory level of the image cache: decoded images by key, bounded by a total cost. When an
// insertion goes over the bound, the least recently used entries go first. Safe on any thread.
class ImageMemoryStore
{
public:
    explicit ImageMemoryStore(qint64 costLimit);

    // The image under `key`, or a null image.
    QImage find(const QString &key) const;
    // The image's cost is its decoded size in bytes; an image whose cost alone exceeds the bound is
    // not kept.
    void insert(const QString &key, const QImage &image);

private:
    mutable QMutex m_mutex;
    QCache<QString, QImage> m_images;
};
