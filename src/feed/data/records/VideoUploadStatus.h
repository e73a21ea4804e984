#pragma once

#include "ShortVideo.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The signed-in rider's own short videos on their way: being prepared, sent, processed by the video
// host, or failed. Memory only; main thread only. Reached as
// Platform::current().shared<VideoUploadStatus>(), so each platform starts with an empty list.
class VideoUploadStatus : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    // The records as their document dictionaries, newest first; empty when nothing is under way.
    Q_PROPERTY(QVariantList videos READ videoData NOTIFY videosChanged)

public:
    const QList<ShortVideo> &videos() const { return m_videos; }
    // Replaces the whole list (the processing watch removes finished records through it).
    void setVideos(QList<ShortVideo> videos);
    // Removes every record with the record's id, then puts the record at the front: two changes,
    // removal first.
    void update(const ShortVideo &video);
    // Removes every record with `id`; nothing changes when there is none.
    void remove(const QString &id);

    QVariantList videoData() const;

Q_SIGNALS:
    void videosChanged();

private:
    QList<ShortVideo> m_videos;
};
