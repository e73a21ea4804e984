#pragma once

#include "FeedAudience.h"
#include "RankedItems.h"
#include "RankedOrder.h"
#include "UniformSource.h"

#include "data/records/FeedItem.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class Clock;
class Settings;

// The two ranked lists of the feed: short videos for the pager and posts for the post list. Items
// are ranked on the device once, when they are first shown, and then keep their place until
// reset() (the next full load); later reads only append newly shown items, ranked among themselves.
class FeedRanking
{
public:
    // A post of the rider's own stands first for this long after its creation.
    static constexpr qint64 freshOwnPostMs = 600'000;

    // Interests and the seen list come from `defaults`, the time from `clock`; `jitter` draws the
    // small random term of every score.
    FeedRanking(Settings &defaults, const Clock &clock, UniformSource jitter = systemUniformSource());
    FeedRanking(FeedRanking &&) noexcept;
    FeedRanking &operator=(FeedRanking &&) noexcept;
    ~FeedRanking();

    // The short videos of `items` to show, in ranked order. Places newly shown ids.
    RankedItems videos(const QList<FeedItem> &items, const FeedAudience &audience);
    // The posts of `items` to show: the rider's own posts of the last ten minutes first (newest
    // first), then the others in ranked order. Places newly shown ids.
    RankedItems posts(const QList<FeedItem> &items, const FeedAudience &audience);
    // Forgets every placed id, so the next reads rank anew. The short video `leadingVideoId` (the one
    // on screen), when the next read shows it, takes the first place of the new order, so that every
    // other short lies ahead of the rider.
    void reset(const QString &leadingVideoId = {});

    const QStringList &rankedVideoIds() const { return m_videoOrder.ids(); }
    const QStringList &rankedPostIds() const { return m_postOrder.ids(); }

    // The filter both lists share: moderator-hidden items only for their author and for moderators
    // and administrators, never items of a blocked author, and the category filter.
    static bool isVisible(const FeedItem &item, const FeedAudience &audience);

private:
    struct Workspace;

    // A batch of short videos (indices into the workspace's shown items) ordered by score, authors
    // spread and every fifth place for discovery: the positions in `batch` in that order replace `order`.
    void recommendedOrder(const RankedOrder::Indices &batch, const FeedAudience &audience, RankedOrder::Indices &order);
    // A batch of posts ordered by score; a post right after one of its author loses 0.18.
    void postOrder(const RankedOrder::Indices &batch, const FeedAudience &audience, RankedOrder::Indices &order);

    Settings *m_defaults;
    const Clock *m_clock;
    UniformSource m_jitter;
    RankedOrder m_videoOrder;
    // Placed first by the next ranking of short videos; empty for none.
    QString m_leadingVideoId;
    RankedOrder m_postOrder;
    // The arrays a pass works in, kept from one pass to the next (null only once moved from).
    std::unique_ptr<Workspace> m_work;
};
