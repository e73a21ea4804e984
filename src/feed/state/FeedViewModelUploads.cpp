/*
 * Sends a short video or a post to the feed repository and reports each stage through the upload
 * state. A video is measured, compressed and uploaded, its local files are removed, and a separate
 * watch then polls until the server side is ready or failed. Meanwhile the shared
 * VideoUploadStatus list carries an entry for it, which leaves that list once the finished video
 * is in the feed items. The public coroutines wrap the view model in a Self guard, and the code
 * tests this guard after a wait before it touches members, because the view model may go in
 * between.
 */
#include "FeedViewModel.h"

#include "ComposerServices.h"
#include "FeedRepositoryError.h"

#include "data/records/VideoUploadStatus.h"

#include "Platform.h"
#include "backend/RemoteConfig.h"
#include "core/Clock.h"
#include "core/WorkerPool.h"
#include "text/FeatureText.h"

#include <QFile>
#include <QThreadPool>
#include <QUuid>

namespace {

VideoUploadStatus &uploadStatus()
{
    return Platform::current().shared<VideoUploadStatus>();
}

ComposerServices &composer()
{
    return Platform::current().shared<ComposerServiceSlot>().current();
}

// What the status list shows while the movie is prepared and sent: the rider's id and the caption,
// nothing else of the rider yet.
ShortVideo placeholder(const QString &shortId, const User &user, const QString &caption, qint64 createdAt,
                       const QString &status)
{
    ShortVideo video;
    video.id = shortId;
    video.authorUid = user.uid;
    video.caption = caption;
    video.createdAtEpochMillis = createdAt;
    video.processingStatus = status;
    return video;
}

// A lookup result equal to the key counts as a missing text, so the screen never shows a raw key
// such as "feed_status_video_uploading".
QString stringTableText(const QString &key, const QString &fallback)
{
    const QString text = localizedString(key);
    return text == key ? fallback : text;
}

} // namespace

// The limit does not depend on the user. A missing config, a value that is no integer, and
// anything below 1 give the default: 0 gives defaultMaxVideoSeconds, 1 gives 1.
qint64 FeedViewModel::maxVideoSeconds(const User &) const
{
    const RemoteConfig *config = Platform::current().backend().remoteConfig.get();
    const std::optional<qint64> seconds = config ? config->value(maxVideoSecondsKey).integerValue() : std::nullopt;
    return seconds && *seconds >= 1 ? *seconds : defaultMaxVideoSeconds;
}

// Not a coroutine itself: it makes the guard while the view model surely exists and moves the
// arguments into the inner coroutine, where they live across its waits.
QCoro::Task<> FeedViewModel::uploadVideo(QString filePath, VehicleCategory category, QString caption, User user,
                                         std::optional<quint64> draftVersion)
{
    return runUploadVideo(Self(this), std::move(filePath), category, std::move(caption), std::move(user), draftVersion);
}

QCoro::Task<> FeedViewModel::runUploadVideo(Self self, QString filePath, VehicleCategory category, QString caption,
                                            User user, std::optional<quint64> draftVersion)
{
    self->setLastUploadWasVideo(true);
    // The id exists before anything is sent, because the placeholders, the upload and its progress
    // entries must all speak of the same video; startedAt is likewise taken once, so the entry's
    // creation time does not change from stage to stage.
    const QString shortId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const qint64 startedAt = Platform::current().clock().nowMs();
    uploadStatus().update(placeholder(shortId, user, caption, startedAt, ProcessingStatus::preparing));
    self->setUploadState(UploadState::working(QStringLiteral("Video wird vorbereitet …")));

    // Stays empty until the compression has given a path; the removal below relies on that.
    QString compressed;
    std::optional<ShortVideo> uploaded;
    std::exception_ptr failure;
    try {
        const qint64 seconds = co_await composer().durationSeconds(filePath);
        if (!self)
            co_return;
        const qint64 limit = self->maxVideoSeconds(user);
        // A video exactly at the limit passes: with a limit of 60, 60 seconds go on and 61 throw.
        // The throw comes before the costly compression and ends in the same catch as a failed
        // upload, so both are shown the same way.
        if (seconds > limit)
            throw FeedRepositoryError::videoTooLong(seconds, limit);
        compressed = co_await composer().compressToMP4(filePath);
        if (!self)
            co_return;
        self->setUploadState(UploadState::working(QStringLiteral("Video wird hochgeladen …")));
        uploadStatus().update(placeholder(shortId, user, caption, startedAt, ProcessingStatus::uploading));
        // The callback holds its own copy of the guard, as it may be called when the view model is
        // gone. A fraction of 0.4 shows the uploading text, 1.0 the processing text.
        const UploadProgress progress = [self](double fraction) {
            if (!self)
                return;
            self->setUploadState(UploadState::working(
                fraction < 1.0 ? stringTableText(QStringLiteral("feed_status_video_uploading"), QStringLiteral("Video upload"))
                               : stringTableText(QStringLiteral("feed_status_video_processing"),
                                                 QStringLiteral("Video transcoding"))));
        };
        uploaded = co_await self->m_feedRepo.uploadShort(shortId, user, category, caption, compressed, seconds, limit,
                                                         progress);
    } catch (...) {
        // Kept instead of handled here, so that success and failure both pass through the file
        // removal below.
        failure = std::current_exception();
    }

    // The movie and its compressed copy go whatever happened, on a worker: a movie's removal can hold
    // a busy disk for seconds. The app's end waits for it (finishPendingWork).
    workerPool().start([filePath, compressed] {
        // The source file goes after a failure too, so another attempt cannot use the same path.
        QFile::remove(filePath);
        // The path is empty when measuring or compressing failed. If it equals the source, the
        // file has just been removed.
        if (!compressed.isEmpty() && compressed != filePath)
            QFile::remove(compressed);
    });
    // Tested only after the removal was queued, so the files also go when the view model vanished
    // during the upload.
    if (!self)
        co_return;

    if (failure) {
        uploadStatus().update(placeholder(shortId, user, caption, startedAt, ProcessingStatus::failed));
        self->setUploadState(UploadState::failure(describeFeedFailure(failure)));
        co_return;
    }
    // Without a failure the try block ran to its end, so uploaded holds a value here.
    uploadStatus().update(*uploaded);
    // Started but not awaited: the upload state turns to success while the video may still be
    // processing, and the watch reports the rest through the list and the feed items.
    self->monitorProcessing(uploaded->id);
    // Only the draft that was sent: one the rider began or changed meanwhile stays.
    if (draftVersion)
        composer().clearPublishedDraft(user.uid, *draftVersion);
    self->setUploadState(UploadState::success());
}

QCoro::Task<> FeedViewModel::createPost(VehicleCategory category, PostType type, QString text,
                                        std::optional<QByteArray> imageJpegData, User user,
                                        std::optional<quint64> draftVersion)
{
    return runCreatePost(Self(this), category, type, std::move(text), std::move(imageJpegData), std::move(user),
                         draftVersion);
}

// Works like the video upload without local files, a status entry or a watch, since the
// repository's answer already is the finished post.
QCoro::Task<> FeedViewModel::runCreatePost(Self self, VehicleCategory category, PostType type, QString text,
                                           std::optional<QByteArray> imageJpegData, User user,
                                           std::optional<quint64> draftVersion)
{
    self->setLastUploadWasVideo(false);
    self->setUploadState(UploadState::working(QStringLiteral("Beitrag wird veröffentlicht …")));
    std::optional<Post> post;
    std::exception_ptr failure;
    try {
        post = co_await self->m_feedRepo.createPost(user, category, type, text, std::move(imageJpegData));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setUploadState(UploadState::failure(describeFeedFailure(failure)));
        co_return;
    }
    // The new post goes to the front of the loaded items, so it shows without reloading the feed.
    self->setItems(QList<FeedItem>{FeedItem::post(*post)} + self->m_items);
    if (draftVersion)
        composer().clearPublishedDraft(user.uid, *draftVersion);
    self->setUploadState(UploadState::success());
}

// Allows one watch per video: the id stays in the set while its watch runs, and a second call for
// it does nothing. The returned task is dropped, which does not stop a QCoro coroutine.
void FeedViewModel::monitorProcessing(const QString &shortId)
{
    if (m_processingTasks.contains(shortId))
        return;
    m_processingTasks.insert(shortId);
    watchProcessing(Self(this), shortId, m_lifetime.token());
}

// Asks at most processingAttempts times, with processingPollMs between two questions. When the
// attempts run out, the status entry stays as it is and the id is released, so the video can be
// watched again.
QCoro::Task<> FeedViewModel::watchProcessing(Self self, QString shortId, CancellationToken lifetime)
{
    // The coroutine has its own repository, so a pending request does not depend on a member of a
    // view model that may go.
    FeedRepository repository;
    for (int attempt = 0; attempt < processingAttempts; ++attempt) {
        ProcessingCheck check;
        try {
            check = co_await repository.checkShortProcessingStatus(shortId);
        } catch (...) {
            check = {}; // an error counts as "not yet"
        }
        if (!self)
            co_return;
        if (check.ready) {
            try {
                // The check only tells that the video is ready; its full record comes from the
                // author's own videos.
                const QList<ShortVideo> own =
                    co_await repository.getShortsByAuthor(self->m_currentUserUid.value_or(QString()));
                if (self)
                    self->publishProcessedShort(shortId, own);
            } catch (...) {
            }
            break;
        }
        if (check.failed) {
            markUploadFailed(shortId);
            break;
        }
        co_await Platform::current().clock().sleep(processingPollMs, lifetime);
        // The token is tested as well as the guard, so a cancelled watch sends no further request.
        if (!self || lifetime.isCancelled())
            co_return;
    }
    if (self)
        self->m_processingTasks.remove(shortId);
}

// Changes nothing when the author's videos lack the id; the status entry then stays. A video
// already among the items is replaced in place, another one goes to the end. The status entry is
// removed last, so the video is in the feed before it leaves the upload list.
void FeedViewModel::publishProcessedShort(const QString &shortId, const QList<ShortVideo> &own)
{
    const auto found =
        std::find_if(own.cbegin(), own.cend(), [&](const ShortVideo &video) { return video.id == shortId; });
    if (found == own.cend())
        return;
    const FeedItem item = FeedItem::video(*found);
    const bool loaded = std::any_of(m_items.cbegin(), m_items.cend(),
                                    [&](const FeedItem &entry) { return entry.isVideo() && entry.id() == shortId; });
    if (loaded)
        replace(item);
    else
        setItems(m_items + QList<FeedItem>{item});
    uploadStatus().remove(shortId);
}

void FeedViewModel::markUploadFailed(const QString &shortId)
{
    // The rider's own list shows the failure instead of a video that stays "processing" for good.
    const QList<ShortVideo> &entries = uploadStatus().videos();
    const auto entry =
        std::find_if(entries.cbegin(), entries.cend(), [&](const ShortVideo &video) { return video.id == shortId; });
    if (entry == entries.cend())
        return;
    // A copy, because entry points into the very list that the update changes.
    ShortVideo failed = *entry;
    failed.processingStatus = ProcessingStatus::failed;
    uploadStatus().update(failed);
}
