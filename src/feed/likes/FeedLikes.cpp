/*
 * Turns a tap into an overlay value, a stored outbox entry and a send, in that order, then settles
 * all three from the server's answer. toggleLike() and flushPendingLikes() both end in sendLike(),
 * which holds a path in m_inFlight while it runs and rereads the overlay after each confirmed
 * answer or retry wait. Success or a definitive refusal clears the overlay; a change of rider or
 * exhausted retries leave the wish stored.
 */
#include "FeedLikes.h"

#include "LikeFailure.h"

#include "FeedBackend.h"

#include "core/Clock.h"

#include <exception>

namespace {

QCoro::Task<LikeResult> sendThroughRepository(LikeIntent intent, QString uid)
{
    co_return co_await FeedRepository().setLike(intent.collection, intent.contentId, uid, intent.liked);
}

} // namespace

FeedLikes::FeedLikes(Settings &defaults, Clock &clock, Hooks hooks, QObject *parent)
    : QObject(parent), m_outbox(defaults), m_clock(&clock), m_hooks(std::move(hooks)), m_send(sendThroughRepository)
{
    Q_ASSERT(m_hooks.riderUid && m_hooks.loadedItem && m_hooks.applyServerLikes && m_hooks.recordLikeInterest
             && m_hooks.showError);
}

FeedLikes::~FeedLikes()
{
    m_lifetime.cancel();
}

QCoro::Task<> FeedLikes::toggleLike(FeedItem item, QString uid)
{
    const std::optional<FeedItem> loaded = m_hooks.loadedItem(item.collection(), item.id());
    if (!loaded)
        co_return;
    const QString path = loaded->documentPath();
    const std::optional<bool> shown = overlayValue(path);
    // A wish already shown outranks the loaded item, whose state may lag behind: with the overlay
    // at true, the tap wishes false whatever isLiked() says.
    const bool wish = shown ? !*shown : !loaded->isLiked(uid);
    if (wish)
        m_hooks.recordLikeInterest(*loaded);
    // Both writes come before the send: if one already runs for this path, sendLike() returns at
    // once and the running one finds this wish in the overlay.
    setOverlay(path, wish);
    const LikeIntent intent{loaded->collection(), loaded->id(), wish};
    m_outbox.put(uid, intent);
    co_await sendLike(Self(this), uid, intent);
}

void FeedLikes::flushPendingLikes(const QString &uid)
{
    for (const LikeIntent &intent : m_outbox.pending(uid)) {
        const QString path = intent.documentPath();
        if (!m_overlay.contains(path))
            setOverlay(path, intent.liked);
        // Not awaited, so the sends of different paths overlap; a path already in flight is
        // skipped inside.
        sendLike(Self(this), uid, intent);
    }
}

std::optional<bool> FeedLikes::overlayValue(const QString &documentPath) const
{
    const auto found = m_overlay.constFind(documentPath);
    if (found == m_overlay.constEnd())
        return std::nullopt;
    return *found;
}

// Static, with a guarded pointer held by value, because the object may be destroyed during a
// co_await: `self` must be checked again after each one before use.
QCoro::Task<> FeedLikes::sendLike(Self self, QString uid, LikeIntent first)
{
    const QString path = first.documentPath();
    if (!self || self->m_inFlight.contains(path))
        co_return;
    // Every later exit with a live `self` must remove the path again, or further taps on this item
    // would never be sent.
    self->m_inFlight.insert(path);
    LikeIntent wish = first;
    size_t attempt = 0;

    for (;;) {
        // A wish belongs to the rider who made it: with another rider (or none) on this feed it
        // stays queued for that rider's next load.
        if (!self->riderIs(uid)) {
            self->m_inFlight.remove(path);
            co_return;
        }

        std::optional<LikeResult> answer;
        std::exception_ptr failure;
        try {
            answer = co_await self->m_send(wish, uid);
        } catch (...) {
            // A handler cannot contain co_await, so the failure is kept and dealt with below,
            // where the retry wait is allowed.
            failure = std::current_exception();
        }
        if (!self)
            co_return;

        if (answer) {
            // The rider changed during the call: the answer is not applied to the new rider's
            // feed, and the wish stays queued.
            if (!self->riderIs(uid)) {
                self->m_inFlight.remove(path);
                co_return;
            }
            self->m_hooks.applyServerLikes(wish.collection, wish.contentId, *answer);
            self->m_outbox.remove(uid, wish);
            const std::optional<bool> newest = self->overlayValue(path);
            // Example: a like is confirmed while the overlay already says false; the loop then
            // sends false with a fresh set of retries.
            if (newest && *newest != wish.liked) {
                // The rider tapped again while this wish was on its way.
                wish.liked = *newest;
                attempt = 0;
                continue;
            }
            // Cleared only after applyServerLikes(), so the item does not fall back to its old
            // state in between.
            self->clearOverlay(path);
            self->m_inFlight.remove(path);
            co_return;
        }

        switch (classifyLikeFailure(failure, uid, FeedBackend::signedInUid().value_or(QString()))) {
        case LikeFailure::riderGone:
            self->m_inFlight.remove(path);
            co_return;
        case LikeFailure::definitive:
            self->m_outbox.removeAll(uid, path);
            self->clearOverlay(path);
            self->m_hooks.showError(refusedLikeText(failure));
            self->m_inFlight.remove(path);
            co_return;
        case LikeFailure::transient:
            break;
        }

        // Attempts 0, 1 and 2 wait 3, 15 and 60 seconds; a failure at attempt 3 ends here, after
        // four sends.
        if (attempt >= retryDelaysMs.size()) {
            // Stalled: the overlay and the outbox keep the wish for the next load.
            self->m_inFlight.remove(path);
            co_return;
        }
        // An interrupted wait still leads to the retry; only the object's end stops it.
        co_await self->m_clock->sleep(retryDelaysMs[attempt], self->m_lifetime.token());
        if (!self)
            co_return;
        ++attempt;
        if (const std::optional<bool> newest = self->overlayValue(path))
            wish.liked = *newest;
    }
}

void FeedLikes::setOverlay(const QString &path, bool liked)
{
    const auto found = m_overlay.constFind(path);
    if (found != m_overlay.constEnd() && *found == liked)
        return;
    m_overlay.insert(path, liked);
    Q_EMIT overlayChanged();
}

void FeedLikes::clearOverlay(const QString &path)
{
    if (m_overlay.remove(path) > 0)
        Q_EMIT overlayChanged();
}

bool FeedLikes::riderIs(const QString &uid) const
{
    const std::optional<QString> rider = m_hooks.riderUid();
    return rider && *rider == uid;
}

#include "moc_FeedLikes.cpp"
