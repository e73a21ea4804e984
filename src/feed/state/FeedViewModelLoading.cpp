#include "FeedViewModel.h"

#include "reports/ReportVisibility.h"

#include "text/FeatureText.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Where the next page starts: the last item of this page in the list's order.
std::optional<FeedCursor> cursorAfter(const QList<FeedItem> &page)
{
    if (page.isEmpty())
        return std::nullopt;
    return FeedCursor{page.last().createdAtEpochMillis(), page.last().id()};
}

QString videosErrorText()
{
    return featureText(QStringLiteral("Videos konnten nicht geladen werden. Verbindung prüfen und erneut versuchen."),
                       QStringLiteral("Could not load videos. Check your connection and try again."));
}

QString postsErrorText()
{
    return featureText(QStringLiteral("Beiträge konnten nicht geladen werden. Verbindung prüfen und erneut versuchen."),
                       QStringLiteral("Could not load posts. Check your connection and try again."));
}

bool containsId(const QList<FeedItem> &items, const QString &id)
{
    return std::any_of(items.cbegin(), items.cend(), [&id](const FeedItem &item) { return item.id() == id; });
}

// The short videos a load brings: its pages in order, where the next page would start, and whether
// the list has ended.
struct LoadedShorts
{
    QList<FeedItem> items;
    std::optional<FeedCursor> cursor;
    bool ended = false;
};

// Whether a list read up to `at` has not yet come as far as `reached`. Equal times under another
// id count as not yet there: at worst that reads one page more.
bool fallsShortOf(const FeedCursor &at, const FeedCursor &reached)
{
    return at.createdAtEpochMillis > reached.createdAtEpochMillis
        || (at.createdAtEpochMillis == reached.createdAtEpochMillis && at.id != reached.id);
}

// The first page of short videos and, when an earlier load and its paging had come as far as
// `reached`, the pages after it up to there, at most `maxPages` in all. So a reload ranks again
// every short the rider had loaded, those not yet seen of the later pages among them, in one batch
// where they stand before the seen ones, instead of a first page of seen shorts with the unseen
// only behind it. Throws when the first page fails; a later page that fails ends the read there,
// the list open, as a failed page does when paging.
QCoro::Task<LoadedShorts> readShortPages(FeedRepository repository, std::optional<FeedCursor> reached, int maxPages)
{
    LoadedShorts loaded;
    QSet<QString> ids;
    for (int read = 0; read < maxPages; ++read) {
        QList<FeedItem> page;
        if (read == 0) {
            page = co_await repository.getVideos(FeedViewModel::pageSize);
        } else {
            try {
                page = co_await repository.getVideos(FeedViewModel::pageSize, loaded.cursor);
            } catch (...) {
                break;
            }
        }
        for (const FeedItem &item : std::as_const(page)) {
            if (!ids.contains(item.id())) {
                ids.insert(item.id());
                loaded.items.append(item);
            }
        }
        if (!page.isEmpty())
            loaded.cursor = cursorAfter(page);
        loaded.ended = page.size() < FeedViewModel::pageSize;
        if (loaded.ended || !reached || !loaded.cursor || !fallsShortOf(*loaded.cursor, *reached))
            break;
    }
    co_return loaded;
}

} // namespace

std::optional<FeedItem> FeedViewModel::shortOnScreen() const
{
    const std::optional<QString> &id = m_signals.activeVideoId();
    if (!id)
        return std::nullopt;
    for (const FeedItem &item : m_items) {
        // A short the ranked lists keep out (hidden by a moderator, its author blocked) is on
        // nobody's screen, although still loaded.
        if (item.isVideo() && item.id() == *id)
            return FeedRanking::isVisible(item, audience()) ? std::optional<FeedItem>(item) : std::nullopt;
    }
    return std::nullopt;
}

QString FeedViewModel::shortOnScreenId() const
{
    const std::optional<FeedItem> onScreen = shortOnScreen();
    return onScreen ? onScreen->id() : QString();
}

void FeedViewModel::setShortPaused(const QString &id, bool paused)
{
    if (paused)
        m_pausedShortIds.insert(id);
    else
        m_pausedShortIds.remove(id);
}

QCoro::Task<> FeedViewModel::load(User user)
{
    return runLoad(Self(this), std::move(user));
}

QCoro::Task<> FeedViewModel::runLoad(Self self, User user)
{
    self->setCurrentUser(user);
    self->m_likes->flushPendingLikes(user.uid);
    self->setLoading(true);
    self->setLoadErrors({}, self->m_videosLoadError, self->m_postsLoadError);

    QCoro::Task<QSet<QString>> blockedRead = self->m_social.getBlockedUids();
    QCoro::Task<QSet<QString>> followingRead = self->m_social.getFollowingUids();
    try {
        QSet<QString> blocked = co_await std::move(blockedRead);
        if (!self)
            co_return;
        self->setBlockedUids(std::move(blocked));
    } catch (...) {
    }
    try {
        QSet<QString> following = co_await std::move(followingRead);
        if (!self)
            co_return;
        self->setFollowingUids(std::move(following));
    } catch (...) {
    }
    if (!self)
        co_return;

    co_await ReportVisibility::shared().refresh();
    if (!self)
        co_return;

    QList<FeedItem> working;
    QString videosError;
    QString postsError;
    // How far the rider had come: a reload brings the shorts up to there again (one page more at
    // most than they filled, however many were published meanwhile).
    const std::optional<FeedCursor> reached = self->m_videoCursor;
    const auto loadedShorts = std::count_if(self->m_items.cbegin(), self->m_items.cend(),
                                            [](const FeedItem &item) { return item.isVideo(); });
    const int maxVideoPages = reached ? int(loadedShorts / pageSize) + 2 : 1;
    self->m_videosEnded = false;
    self->m_postsEnded = false;
    self->setLoadErrors({}, {}, {});
    try {
        LoadedShorts shorts = co_await readShortPages(self->m_feedRepo, reached, maxVideoPages);
        if (!self)
            co_return;
        working += shorts.items;
        self->m_videoCursor = shorts.cursor;
        self->m_videosEnded = shorts.ended;
    } catch (...) {
        videosError = videosErrorText();
    }
    if (!self)
        co_return;
    try {
        const QList<FeedItem> page = co_await self->m_feedRepo.getPosts(pageSize);
        if (!self)
            co_return;
        working += page;
        self->m_postCursor = cursorAfter(page);
        self->m_postsEnded = page.size() < pageSize;
    } catch (...) {
        postsError = postsErrorText();
    }
    if (!self)
        co_return;
    self->setLoadErrors({}, videosError, postsError);

    // The short on screen stays while the backend still gives it to the rider: a reload (the tab
    // shown again) never takes the rider's short from under the finger. The pages bring it anew
    // when they reach it; otherwise (it came from search or a link) it is read alone, and stays
    // only as it is now: one deleted meanwhile, or that cannot be read, goes, and one a moderator
    // hid or by a rider now blocked is kept out by the ranked lists. It leads the new order: every
    // other short lies ahead of the rider, those not seen yet before the seen ones.
    std::optional<FeedItem> onScreen = self->shortOnScreen();
    if (onScreen && !containsId(working, onScreen->id())) {
        const QString id = onScreen->id();
        onScreen.reset();
        try {
            onScreen = co_await self->m_feedRepo.getShort(id);
        } catch (...) {
        }
        if (!self)
            co_return;
        if (onScreen)
            working.append(*onScreen);
    }
    sortNewestFirst(working);
    self->m_ranking.reset(onScreen ? onScreen->id() : QString());
    self->setItems(std::move(working));
    Q_EMIT self->rankedAnew();
    // Fixes the ranked order of the first page of short videos now; posts rank on their first read.
    self->videos();

    try {
        const QList<ShortVideo> own = co_await self->m_feedRepo.getShortsByAuthor(user.uid);
        if (!self)
            co_return;
        for (const ShortVideo &video : own) {
            if (video.processingStatus == ProcessingStatus::processing)
                self->monitorProcessing(video.id);
        }
    } catch (...) {
    }
    if (!self)
        co_return;

    if (!videosError.isEmpty() && !postsError.isEmpty())
        self->setLoadErrors(videosError, videosError, postsError);
    self->refreshActivity(user);
    self->setLoading(false);
}

QCoro::Task<> FeedViewModel::refreshSocial()
{
    return runRefreshSocial(Self(this));
}

QCoro::Task<> FeedViewModel::runRefreshSocial(Self self)
{
    try {
        QSet<QString> blocked = co_await self->m_social.getBlockedUids();
        if (!self)
            co_return;
        self->setBlockedUids(std::move(blocked));
    } catch (...) {
    }
    if (!self)
        co_return;
    try {
        QSet<QString> following = co_await self->m_social.getFollowingUids();
        if (!self)
            co_return;
        self->setFollowingUids(std::move(following));
    } catch (...) {
    }
}

QCoro::Task<> FeedViewModel::refreshFollowing()
{
    return runRefreshFollowing(Self(this));
}

QCoro::Task<> FeedViewModel::runRefreshFollowing(Self self)
{
    if (self->m_followingLoading)
        co_return;
    self->setFollowingState(true, {});
    QSet<QString> following;
    QList<FeedItem> fetched;
    bool failed = false;
    try {
        following = co_await self->m_social.getFollowingUids();
        if (!self)
            co_return;
        fetched = co_await self->m_feedRepo.getFollowingVideos(following, pageSize);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        self->setFollowingState(
            false, featureText(QStringLiteral("Deine gefolgten Videos konnten nicht geladen werden. Bitte erneut versuchen."),
                               QStringLiteral("Could not load videos from followed profiles. Please try again.")));
        co_return;
    }
    self->setFollowingUids(following);
    QHash<QString, FeedItem> byId;
    for (const FeedItem &item : std::as_const(fetched))
        byId.insert(item.id(), item);
    QList<FeedItem> items;
    QSet<QString> present;
    for (const FeedItem &item : std::as_const(self->m_items)) {
        present.insert(item.id());
        items.append(byId.value(item.id(), item));
    }
    for (const FeedItem &item : std::as_const(fetched)) {
        if (!present.contains(item.id()))
            items.append(item);
    }
    self->setItems(std::move(items));
    self->setFollowingState(false, {});
}

void FeedViewModel::loadMore()
{
    const bool videosOpen = !m_videosEnded && m_videoCursor;
    const bool postsOpen = !m_postsEnded && m_postCursor;
    if (m_loadingMore || m_isLoading || m_items.isEmpty() || (!videosOpen && !postsOpen))
        return;
    m_loadingMore = true;
    runLoadMore(Self(this));
}

QCoro::Task<> FeedViewModel::runLoadMore(Self self)
{
    QList<FeedItem> working;
    if (!self->m_videosEnded && self->m_videoCursor) {
        try {
            const QList<FeedItem> page = co_await self->m_feedRepo.getVideos(pageSize, self->m_videoCursor);
            if (!self)
                co_return;
            if (page.size() < pageSize)
                self->m_videosEnded = true;
            if (!page.isEmpty())
                self->m_videoCursor = cursorAfter(page);
            working += page;
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    if (!self->m_postsEnded && self->m_postCursor) {
        try {
            const QList<FeedItem> page = co_await self->m_feedRepo.getPosts(pageSize, self->m_postCursor);
            if (!self)
                co_return;
            if (page.size() < pageSize)
                self->m_postsEnded = true;
            if (!page.isEmpty())
                self->m_postCursor = cursorAfter(page);
            working += page;
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    QSet<QString> loaded;
    for (const FeedItem &item : std::as_const(self->m_items))
        loaded.insert(item.id());
    QList<FeedItem> fresh;
    for (const FeedItem &item : std::as_const(working)) {
        if (!loaded.contains(item.id()))
            fresh.append(item);
    }
    if (!fresh.isEmpty()) {
        QList<FeedItem> items = self->m_items + fresh;
        sortNewestFirst(items);
        self->setItems(std::move(items));
    }
    self->m_loadingMore = false;
}

void FeedViewModel::onVideoViewed(const QString &videoId)
{
    m_signals.recordDwell(m_currentUserUid, videoId, m_items);
    if (m_viewedIds.contains(videoId))
        return;
    m_viewedIds.insert(videoId);
    m_signals.markSeen(m_currentUserUid, videoId);
    // Counting a view reports no failure and needs nothing of this object afterwards.
    m_feedRepo.incrementViewCount(videoId);
}

void FeedViewModel::includeSearchItem(const FeedItem &item)
{
    if (item.isHiddenByModerator() || m_blockedUids.contains(item.authorUid()))
        return;
    setSelectedCategory(std::nullopt);
    setFollowingOnly(false);
    if (!containsId(m_items, item.id()))
        setItems(m_items + QList<FeedItem>{item});
    setSearchFocusIdText(item.id());
}
