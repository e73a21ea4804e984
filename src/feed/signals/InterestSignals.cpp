/*
 * Turns what a rider does in the feed into score changes in the interest store. Watching, likes,
 * stated preferences and follows become changes to an item's category, its author, or both.
 * Without a rider no score is written, but recordDwell still tracks the active video and its start
 * time.
 */
#include "InterestSignals.h"

#include "core/Clock.h"
#include "text/FeatureText.h"

namespace {

const FeedItem *firstWithId(const QList<FeedItem> &items, const QString &id)
{
    for (const FeedItem &item : items) {
        if (item.id() == id)
            return &item;
    }
    return nullptr;
}

QString authorInterestKey(const QString &authorUid)
{
    // The prefix keeps author ids apart from the category raw values, since nudgeItem writes both
    // kinds of key to the same store for the same rider.
    return QStringLiteral("author_") + authorUid;
}

} // namespace

InterestSignals::InterestSignals(Settings &defaults, const Clock &clock)
    : m_store(defaults), m_clock(&clock), m_activeSinceMs(clock.uptimeMs())
{
}

void InterestSignals::recordDwell(const std::optional<QString> &rider, const QString &nextId,
                                  const QList<FeedItem> &items)
{
    const qint64 nowMs = m_clock->uptimeMs();
    // Judges the video being left, not the one arriving. A stay of at least shortStayMs but under
    // longStayMs changes nothing, and neither does a video that is not in `items`.
    if (rider && m_activeVideoId && *m_activeVideoId != nextId) {
        if (const FeedItem *previous = firstWithId(items, *m_activeVideoId)) {
            const qint64 stayMs = nowMs - m_activeSinceMs;
            if (stayMs < shortStayMs)
                nudgeItem(*rider, *previous, -2, -3);
            else if (stayMs >= longStayMs)
                nudgeItem(*rider, *previous, 2, 3);
        }
    }
    m_activeVideoId = nextId;
    m_activeSinceMs = nowMs;
}

void InterestSignals::markSeen(const std::optional<QString> &rider, const QString &videoId)
{
    if (rider)
        m_store.markSeen(*rider, videoId);
}

void InterestSignals::recordWatchInterest(const std::optional<QString> &rider, const QString &videoId,
                                          const QList<FeedItem> &items)
{
    if (!rider)
        return;
    // The lookup comes before the id is marked as recorded, so a call made while the video is not
    // in `items` does not use up its one raise.
    const FeedItem *item = firstWithId(items, videoId);
    if (!item)
        return;
    if (m_interestRecorded.contains(videoId))
        return;
    m_interestRecorded.insert(videoId);
    m_store.raiseCategoryCapped(*rider, item->vehicleCategory(), 1);
}

void InterestSignals::recordLikeInterest(const std::optional<QString> &rider, const FeedItem &item)
{
    if (rider)
        nudgeItem(*rider, item, 4, 6);
}

std::optional<QString> InterestSignals::setPreference(const std::optional<QString> &rider, const FeedItem &item,
                                                      bool more)
{
    if (!rider)
        return std::nullopt;
    // The category moves by 12 either way, but the author gains 8 for "more" and loses 15 for
    // "less".
    nudgeItem(*rider, item, more ? 12 : -12, more ? 8 : -15);
    return featureText(QStringLiteral("Gespeichert. Wir berücksichtigen das beim nächsten Laden."),
                       QStringLiteral("Saved. This will affect your next feed refresh."));
}

void InterestSignals::recordFollow(const std::optional<QString> &rider, const QString &authorUid, bool following)
{
    if (rider)
        m_store.nudge(*rider, authorInterestKey(authorUid), following ? 10 : -10);
}

void InterestSignals::nudgeItem(const QString &rider, const FeedItem &item, double category, double author)
{
    m_store.nudge(rider, item.vehicleCategory().rawValue(), category);
    m_store.nudge(rider, authorInterestKey(item.authorUid()), author);
}
