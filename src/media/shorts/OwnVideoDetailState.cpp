/*
 * Holds one short's record and keeps it fresh with a coroutine that runs between appear() and
 * disappear(). Each pass reads the author's list from the repository, lets the local upload record
 * override it unless the status is ready, then sleeps. Every change goes through setVideo(), which
 * signals only when the record differs. Cancelling the token of m_pollSource is what ends a loop
 * early.
 */
#include "OwnVideoDetailState.h"

#include "data/records/VideoUploadStatus.h"
#include "data/repository/FeedRepository.h"

#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include "Platform.h"
#include "backend/database/DocumentPath.h"
#include "core/Clock.h"

#include <QPointer>

#include <algorithm>

namespace {

bool isSettled(const QString &status)
{
    return status == ProcessingStatus::ready || status == ProcessingStatus::failed;
}

} // namespace

OwnVideoDetailState::OwnVideoDetailState(QObject *parent) : QObject(parent) {}

OwnVideoDetailState::~OwnVideoDetailState()
{
    m_pollSource.cancel();
}

void OwnVideoDetailState::setVideo(const ShortVideo &video)
{
    if (m_video == video)
        return;
    m_video = video;
    Q_EMIT videoChanged();
}

void OwnVideoDetailState::setVideoData(const QVariantMap &data)
{
    setVideo(ShortVideo::fromDocument(data.value(QStringLiteral("id")).toString(), data));
}

QString OwnVideoDetailState::statusText() const
{
    return localizedString(QStringLiteral("upload_state_") + m_video.processingStatus);
}

QUrl OwnVideoDetailState::playerUrl() const
{
    if (m_video.processingStatus != ProcessingStatus::ready)
        return {};
    return webAddress(m_video.videoUrl).value_or(QUrl());
}

void OwnVideoDetailState::appear()
{
    if (m_active)
        return;
    m_active = true;
    Q_EMIT activeChanged();
    // Each showing gets its own source, so the loop cancelled by disappear() stays stopped while a
    // new one runs.
    m_pollSource = CancellationSource();
    poll(QPointer<OwnVideoDetailState>(this), m_pollSource.token());
}

void OwnVideoDetailState::disappear()
{
    if (!m_active)
        return;
    m_active = false;
    m_pollSource.cancel();
    // The cancelled loop returns without touching the flag, so it is cleared here.
    setPolling(false);
    Q_EMIT activeChanged();
}

// Static, with a guarded pointer, because the object may be deleted while the coroutine is
// suspended; self is tested again after each wait before it is used.
QCoro::Task<> OwnVideoDetailState::poll(QPointer<OwnVideoDetailState> self, CancellationToken token)
{
    // A record whose id could not name a document is never asked for.
    if (!self || !isValidPathId(self->m_video.id))
        co_return;
    const FeedRepository repo;
    for (int reads = 0;; ++reads) {
        if (token.isCancelled() || !self)
            co_return;
        // With pollMs at 10 s, 48 reads span about eight minutes plus the time the reads take. A
        // status settled in one pass ends the loop at the top of the next, after the sleep.
        if (isSettled(self->m_video.processingStatus) || reads >= maxPolls) {
            self->setPolling(false);
            co_return;
        }
        self->setPolling(true);
        // Copied before the wait, since setVideo() may replace the record meanwhile.
        const QString id = self->m_video.id;
        ++self->m_serverReads;
        try {
            const QList<ShortVideo> own = co_await repo.getShortsByAuthor(self->m_video.authorUid);
            if (token.isCancelled() || !self)
                co_return;
            const auto found =
                std::find_if(own.cbegin(), own.cend(), [&](const ShortVideo &video) { return video.id == id; });
            // A short missing from the list keeps the record already shown.
            if (found != own.cend())
                self->setVideo(*found);
        } catch (...) {
            // A failed read waits for the next pass.
            if (token.isCancelled() || !self)
                co_return;
        }
        // The rider's own upload record knows more than a server that has not seen it ready yet.
        if (self->m_video.processingStatus != ProcessingStatus::ready) {
            for (const ShortVideo &local : Platform::current().shared<VideoUploadStatus>().videos()) {
                if (local.id == id) {
                    self->setVideo(local);
                    break;
                }
            }
        }
        co_await Platform::current().clock().sleep(pollMs, token);
    }
}

void OwnVideoDetailState::setPolling(bool polling)
{
    if (m_polling == polling)
        return;
    m_polling = polling;
    Q_EMIT pollingChanged();
}

#include "moc_OwnVideoDetailState.cpp"
