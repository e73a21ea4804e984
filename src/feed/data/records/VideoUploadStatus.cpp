/*
 * Keeps the list of shorts under way and emits videosChanged() after a change, which tells readers
 * of the property to fetch videoData() again.
 */
#include "VideoUploadStatus.h"

void VideoUploadStatus::setVideos(QList<ShortVideo> videos)
{
    // An equal list emits nothing, which spares readers a needless rebuild.
    if (videos == m_videos)
        return;
    m_videos = std::move(videos);
    Q_EMIT videosChanged();
}

void VideoUploadStatus::update(const ShortVideo &video)
{
    // remove() emits by itself when it finds the id, so replacing a record gives two signals and
    // adding a new one gives one. Pass a record from outside the list, since the removal would
    // destroy one inside it.
    remove(video.id);
    m_videos.prepend(video);
    Q_EMIT videosChanged();
}

void VideoUploadStatus::remove(const QString &id)
{
    if (m_videos.removeIf([&](const ShortVideo &entry) { return entry.id == id; }) > 0)
        Q_EMIT videosChanged();
}

QVariantList VideoUploadStatus::videoData() const
{
    QVariantList data;
    data.reserve(m_videos.size());
    for (const ShortVideo &video : m_videos)
        data.append(video.asFirestoreData());
    return data;
}

#include "moc_VideoUploadStatus.cpp"
