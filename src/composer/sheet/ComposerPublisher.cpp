/*
 * Forwards finished posts to the feed state while it exists; without one, a post is dropped and a
 * video's file deleted.
 */
#include "ComposerPublisher.h"

#include "state/FeedViewModel.h"

#include "core/WorkerPool.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

FeedPublisher::FeedPublisher(FeedViewModel *feed) : m_feed(feed) {}

void FeedPublisher::uploadVideo(const QString &path, VehicleCategory category, const QString &caption,
                                const User &user, quint64 draftVersion)
{
    // The QPointer turns null once the feed is destroyed, so each call tests it anew.
    if (!m_feed) {
        // Nobody takes the copy: it goes, on a worker, as the UI thread never waits for the disk.
        (void)QtConcurrent::run(&workerPool(), [path] { QFile::remove(path); });
        return;
    }
    m_feed->uploadVideo(path, category, caption, user, draftVersion);
}

void FeedPublisher::createPost(VehicleCategory category, PostType type, const QString &text,
                               const std::optional<QByteArray> &imageJpeg, const User &user, quint64 draftVersion)
{
    // Unlike a video, a dropped post leaves no file to remove.
    if (m_feed)
        m_feed->createPost(category, type, text, imageJpeg, user, draftVersion);
}

qint64 FeedPublisher::maxVideoSeconds(const User &user) const
{
    // Without a feed the limit falls back to the default, whoever the user is.
    return m_feed ? m_feed->maxVideoSeconds(user) : FeedViewModel::defaultMaxVideoSeconds;
}
