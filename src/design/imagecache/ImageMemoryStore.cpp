/*
 * Guards a QCache with one mutex and hands out copies of its images.
 */
#include "ImageMemoryStore.h"

#include <QMutexLocker>

ImageMemoryStore::ImageMemoryStore(qint64 costLimit) : m_images(costLimit) {}

QImage ImageMemoryStore::find(const QString &key) const
{
    const QMutexLocker locker(&m_mutex);
    // The copy is made under the lock, because an insertion elsewhere may delete the cached
    // object.
    if (const QImage *image = m_images.object(key))
        return *image;
    return {};
}

void ImageMemoryStore::insert(const QString &key, const QImage &image)
{
    const QMutexLocker locker(&m_mutex);
    m_images.insert(key, new QImage(image), image.sizeInBytes());
}
