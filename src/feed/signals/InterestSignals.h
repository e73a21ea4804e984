#pragma once

#include "InterestStore.h"

#include "data/records/FeedItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Clock;
class Settings;

// The signals from which the device learns what a rider cares for: time spent on a short video,
// a watched video, a like, "more" or "less" of an item's kind, follows, and the seen list. Each
// operation takes the rider of the feed state (none when nobody loaded the feed); without a rider
// nothing is stored. One object per feed state: the watched ids and the video on screen live here.
class InterestSignals
{
public:
    // Stays shorter than this count against the video, stays of the long one for it (milliseconds).
    static constexpr qint64 shortStayMs = 2'000;
    static constexpr qint64 longStayMs = 8'000;

    // The time on screen is measured on `clock`'s monotonic time, so a change of the device's wall
    // clock cannot turn a short stay into a long one.
    InterestSignals(Settings &defaults, const Clock &clock);

    // Another short video became visible: gives the stay signal of the previous one (when it is still
    // among `items`) and starts timing `nextId`.
    void recordDwell(const std::optional<QString> &rider, const QString &nextId, const QList<FeedItem> &items);
    // Moves the video to the end of the rider's seen list.
    void markSeen(const std::optional<QString> &rider, const QString &videoId);
    // The page's video stayed on screen for 3 s: +1 for its category, once per id and object.
    void recordWatchInterest(const std::optional<QString> &rider, const QString &videoId,
                             const QList<FeedItem> &items);
    // The rider liked `item`: +4 for its category, +6 for its author.
    void recordLikeInterest(const std::optional<QString> &rider, const FeedItem &item);
    // "Mehr davon" (+12 category, +8 author) or "Weniger davon" (−12, −15). Returns the confirmation
    // to show, none when nothing was stored because nobody is signed in.
    std::optional<QString> setPreference(const std::optional<QString> &rider, const FeedItem &item, bool more);
    // Following (+10) or unfollowing (−10) an author.
    void recordFollow(const std::optional<QString> &rider, const QString &authorUid, bool following);

    const std::optional<QString> &activeVideoId() const { return m_activeVideoId; }

private:
    void nudgeItem(const QString &rider, const FeedItem &item, double category, double author);

    InterestStore m_store;
    const Clock *m_clock;
    QSet<QString> m_interestRecorded;
    std::optional<QString> m_activeVideoId;
    qint64 m_activeSinceMs;
};
