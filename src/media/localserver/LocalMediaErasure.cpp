/*
 * Registers one step of account erasure that removes a rider's shorts, upload reservations and
 * stories, in that order. Each kind is found by querying for the owner's uid, then worked through
 * one document at a time. What hangs on a document goes before the document itself, so a step that
 * fails halfway leaves the document for a later query to find.
 */
#include "LocalMediaErasure.h"

#include "LocalVideoHost.h"

#include "backend/FileStorage.h"
#include "backend/local/AccountErasure.h"
#include "text/DictionaryReaders.h"

#include <QPointer>

namespace {

// Copied into each coroutine. The host is watched, so without one removeVideo does nothing and the
// documents still go.
struct Media
{
    DocumentDatabase *database = nullptr;
    FileStorage *files = nullptr;
    QPointer<LocalVideoHost> host;

    void removeVideo(const QString &videoId) const
    {
        if (host)
            host->removeVideo(videoId);
    }
};

QCoro::Task<> eraseShorts(Media media, QString uid)
{
    const QList<DocumentSnapshot> shorts =
        co_await erasure::whereEqual(*media.database, QStringLiteral("shorts"), QStringLiteral("authorUid"), uid);
    for (const DocumentSnapshot &video : shorts) {
        co_await erasure::deleteAll(*media.database, video.path.collection(QStringLiteral("comments")));
        // The host keeps a short's movie under the short's own id.
        media.removeVideo(video.id);
        co_await media.database->deleteDocument(video.path);
    }
    // Covers uploads that never became a short. Reservations and shorts share their ids, so for a
    // published short the host is asked a second time.
    const QList<DocumentSnapshot> reservations = co_await erasure::whereEqual(
        *media.database, QStringLiteral("shortUploadReservations"), QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &reservation : reservations) {
        media.removeVideo(reservation.id);
        co_await media.database->deleteDocument(reservation.path);
    }
}

QCoro::Task<> eraseStories(Media media, QString uid)
{
    const QList<DocumentSnapshot> stories =
        co_await erasure::whereEqual(*media.database, QStringLiteral("stories"), QStringLiteral("authorUid"), uid);
    // The closing slash matters: for uid "u1" the prefix "stories/u1/" does not match
    // "stories/u10/a.jpg".
    const QString ownFolder = QStringLiteral("stories/%1/").arg(uid);
    for (const DocumentSnapshot &story : stories) {
        const QString imagePath = str(story.data, QStringLiteral("imagePath")).value_or(QString());
        // Only a picture in the rider's own folder: the path is a stored field, not proof.
        if (imagePath.startsWith(ownFolder))
            co_await erasure::deleteFile(*media.files, imagePath);
        co_await media.database->deleteDocument(story.path);
    }
}

QCoro::Task<> eraseMedia(Media media, QString uid)
{
    co_await eraseShorts(media, uid);
    co_await eraseStories(media, uid);
}

} // namespace

void registerLocalMediaErasure(AccountErasure &erasure, DocumentDatabase &database, FileStorage &files,
                               LocalVideoHost *host)
{
    const Media media{&database, &files, QPointer<LocalVideoHost>(host)};
    // Nothing is erased here; the step runs when the erasure calls it. eraseMedia gets its own
    // copy of `media`, so its coroutine does not depend on the lambda's captures.
    erasure.add(QStringLiteral("short videos and stories"), [media](QString uid) { return eraseMedia(media, uid); });
}
