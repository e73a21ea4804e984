/*
 * Keeps the feed's state and announces changes through setters that stay silent when the value is
 * the same. The loaded items are the hub: setItems() emits itemsChanged(), which makes the count
 * listeners follow the items' document paths, and a listener's snapshot writes new counts back
 * through setItems(). That circle ends because listeners are registered again only when the paths
 * differ. Ranking, likes, interest signals and the bell's baseline are objects of their own, which
 * get the rider and items as arguments or through hooks.
 */
#include "FeedViewModel.h"

#include "FeedBackend.h"
#include "SocialGraphChanges.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

#include <algorithm>

FeedViewModel::FeedViewModel(QObject *parent)
    : QObject(parent), m_ranking(Platform::current().settings(), Platform::current().clock()),
      m_signals(Platform::current().settings(), Platform::current().clock()),
      m_activityBaseline(Platform::current().settings())
{
    FeedLikes::Hooks hooks;
    // The hooks read the members when they are called, so a like that finishes late sees the rider
    // and the items of that moment, not those of construction.
    hooks.riderUid = [this] { return m_currentUserUid; };
    hooks.loadedItem = [this](const QString &collection, const QString &contentId) {
        return loadedItem(collection, contentId);
    };
    hooks.applyServerLikes = [this](const QString &collection, const QString &contentId, const LikeResult &result) {
        applyServerLikes(collection, contentId, result);
    };
    hooks.recordLikeInterest = [this](const FeedItem &item) { m_signals.recordLikeInterest(m_currentUserUid, item); };
    hooks.showError = [this](const QString &text) { setErrorToast(text); };
    m_likes = new FeedLikes(Platform::current().settings(), Platform::current().clock(), std::move(hooks), this);
    connect(m_likes, &FeedLikes::overlayChanged, this, &FeedViewModel::likeOverlayChanged);
    // The listeners of the items' likes and comment counts follow the set of loaded items, not their
    // contents.
    connect(this, &FeedViewModel::itemsChanged, this, &FeedViewModel::reRegisterLikeListeners);
    // Every feed state hears these changes, whoever made them; the two slots drop those of another
    // rider.
    connect(&SocialGraphChanges::shared(), &SocialGraphChanges::followChanged, this, &FeedViewModel::applyFollowChange);
    connect(&SocialGraphChanges::shared(), &SocialGraphChanges::blockChanged, this, &FeedViewModel::applyBlockChange);
}

FeedViewModel::~FeedViewModel()
{
    // The QPointers held by tasks and listeners become null only in the QObject destructor, after
    // the members are gone. Until then they still look valid, so the watches are cancelled and the
    // listeners dropped here, while the members exist.
    m_lifetime.cancel();
    m_likeListeners.clear();
    // Its hooks reach into this object: it goes first, not with the children after the members.
    delete m_likes;
    m_likes = nullptr;
}

void FeedViewModel::setItems(QList<FeedItem> items)
{
    if (items == m_items)
        return;
    // The list is in place before the signal, since the slots read m_items.
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void FeedViewModel::replace(const FeedItem &item)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const FeedItem &loaded) {
        // An id counts only within its kind: a post "a" does not replace a video "a".
        return loaded.isVideo() == item.isVideo() && loaded.id() == item.id();
    });
    if (found == m_items.cend())
        return;
    // The change is made on a copy so that setItems() can compare old and new; an edit in m_items
    // itself would look unchanged and emit nothing.
    QList<FeedItem> items = m_items;
    items[found - m_items.cbegin()] = item;
    setItems(std::move(items));
}

std::optional<FeedItem> FeedViewModel::loadedItem(const QString &collection, const QString &contentId) const
{
    for (const FeedItem &item : m_items) {
        if (item.collection() == collection && item.id() == contentId)
            return item;
    }
    return std::nullopt;
}

void FeedViewModel::applyServerLikes(const QString &collection, const QString &contentId, const LikeResult &result)
{
    // The answer may arrive after the item has left the list; it is then dropped.
    if (const std::optional<FeedItem> item = loadedItem(collection, contentId))
        replace(item->withLikes(result.count, result.uids));
}

void FeedViewModel::reRegisterLikeListeners()
{
    QStringList paths;
    for (const FeedItem &item : m_items)
        paths.append(item.documentPath());
    // Sorted, so that a new order of the same items, [b, a] instead of [a, b], keeps the
    // listeners.
    std::sort(paths.begin(), paths.end());
    // Changed counts also come through here by way of itemsChanged(). Without this return each
    // snapshot would register all listeners again.
    if (paths == m_listenedPaths)
        return;
    // Stored before registering, so that a nested call with the same paths returns above. One
    // added or removed item renews all listeners, also those whose path stayed.
    m_listenedPaths = paths;
    m_likeListeners.clear();
    DocumentDatabase &database = FeedBackend::database();
    for (const QString &path : std::as_const(m_listenedPaths)) {
        // The callback holds a guarded pointer, not `this`, because it may be called after the
        // object is gone.
        Self self(this);
        m_likeListeners.push_back(database.addSnapshotListener(
            DocumentPath::parse(path), [self, path](const DocumentSnapshot &snapshot, const std::optional<BackendError> &) {
                if (self)
                    self->applyListenedCounts(path, snapshot);
            }));
    }
}

void FeedViewModel::applyListenedCounts(const QString &path, const DocumentSnapshot &snapshot)
{
    // A missing or empty document leaves the item and its counts as they are; reading it would set
    // the counts from fields that do not exist.
    if (!snapshot.exists || snapshot.data.isEmpty())
        return;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const FeedItem &item) { return item.documentPath() == path; });
    if (found == m_items.cend())
        return;
    QStringList uids;
    const QVariant stored = snapshot.data.value(QStringLiteral("likedUids"));
    // Anything but a list counts as no likes by uid, and entries that are not text are skipped:
    // ["a", 7, "b"] gives "a" and "b".
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        for (const QVariant &uid : stored.toList()) {
            if (uid.typeId() == QMetaType::QString)
                uids.append(uid.toString());
        }
    }
    // Worked out before setItems(), which replaces the list `found` points into; the iterator must
    // not be used after that.
    const bool own = m_activityRider && found->authorUid() == m_activityRider->first;
    // The stored record is the one count every screen shows: the views counted since the feed
    // loaded (this rider's among them) reach the feed's pages as they reach a short's own page.
    QList<FeedItem> items = m_items;
    // All three counts go into one new item, so the screens get one itemsChanged() for a snapshot,
    // not three.
    items[found - m_items.cbegin()] = found->withLikes(int64(snapshot.data, QStringLiteral("likeCount")), uids)
                                          .withCommentCount(int64(snapshot.data, QStringLiteral("commentCount")))
                                          .withViewCount(int64(snapshot.data, QStringLiteral("viewCount")));
    setItems(std::move(items));
    // The bell counts what the rider's own items hold now: a like or a comment taken back meanwhile
    // (with its rider's deleted account, say) is no longer announced as new.
    if (own) {
        // An item's record holds no follower count, so the one from the last refreshActivity() is
        // used again.
        const auto &[uid, followers] = *m_activityRider;
        setActivity(m_activityBaseline.refresh(uid, ActivityTotals::of(m_items, uid, followers)));
    }
}

FeedAudience FeedViewModel::audience() const
{
    // Put together anew for each call, so a changed filter, block or follow counts from the next
    // videos() or posts() on.
    FeedAudience audience;
    audience.currentUserUid = m_currentUserUid;
    audience.currentUserRole = m_currentUserRole;
    audience.blockedUids = m_blockedUids;
    audience.followingUids = m_followingUids;
    audience.selectedCategory = m_selectedCategory;
    audience.followingOnly = m_followingOnly;
    return audience;
}

RankedItems FeedViewModel::videos()
{
    return m_ranking.videos(m_items, audience());
}

RankedItems FeedViewModel::posts()
{
    return m_ranking.posts(m_items, audience());
}

QCoro::Task<> FeedViewModel::toggleLike(FeedItem item, User user)
{
    // The like is sent for the `user` passed in, whereas the interest hook records it for the
    // rider of the feed state.
    return m_likes->toggleLike(std::move(item), user.uid);
}

void FeedViewModel::recordWatchInterest(const QString &videoId)
{
    m_signals.recordWatchInterest(m_currentUserUid, videoId, m_items);
}

void FeedViewModel::setPreference(const FeedItem &item, bool more)
{
    // Without a rider there is no confirmation, and a toast already showing stays.
    if (const std::optional<QString> confirmation = m_signals.setPreference(m_currentUserUid, item, more))
        setToast(*confirmation);
}

void FeedViewModel::refreshActivity(const User &user)
{
    // Remembered so that applyListenedCounts() can compute the bell again without a User at hand.
    m_activityRider = std::pair(user.uid, user.followerCount);
    setActivity(m_activityBaseline.refresh(user.uid, ActivityTotals::of(m_items, user.uid, user.followerCount)));
}

void FeedViewModel::markActivitySeen(const User &user)
{
    m_activityBaseline.markSeen(user.uid);
    // Empties the summary but keeps m_activityRider, so the next snapshot of one of the rider's
    // own items computes the bell again.
    setActivity({});
}

void FeedViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void FeedViewModel::setLoadErrors(QString all, QString videos, QString posts)
{
    // The three texts share one signal and are set together, so no slot sees a mix of old and new
    // errors.
    if (all == m_loadError && videos == m_videosLoadError && posts == m_postsLoadError)
        return;
    m_loadError = std::move(all);
    m_videosLoadError = std::move(videos);
    m_postsLoadError = std::move(posts);
    Q_EMIT loadErrorsChanged();
}

void FeedViewModel::setBlockedUids(QSet<QString> uids)
{
    if (uids == m_blockedUids)
        return;
    m_blockedUids = std::move(uids);
    Q_EMIT socialChanged();
}

void FeedViewModel::setFollowingUids(QSet<QString> uids)
{
    if (uids == m_followingUids)
        return;
    m_followingUids = std::move(uids);
    Q_EMIT socialChanged();
}

namespace {

// Works on its own copy, which the setter then compares with the member. Adding a uid already
// there or removing an absent one gives an equal set and no signal.
QSet<QString> withMembership(QSet<QString> uids, const QString &uid, bool member)
{
    if (member)
        uids.insert(uid);
    else
        uids.remove(uid);
    return uids;
}

} // namespace

void FeedViewModel::applyFollowChange(const QString &riderUid, const QString &targetUid, bool following)
{
    // An unset current uid equals no text, so changes that arrive before the feed has a rider are
    // ignored.
    if (riderUid == m_currentUserUid)
        setFollowingUids(withMembership(m_followingUids, targetUid, following));
}

void FeedViewModel::applyBlockChange(const QString &riderUid, const QString &blockedUid, bool blocked)
{
    if (riderUid == m_currentUserUid)
        setBlockedUids(withMembership(m_blockedUids, blockedUid, blocked));
}

void FeedViewModel::setFollowingState(bool loading, QString error)
{
    if (loading == m_followingLoading && error == m_followingLoadError)
        return;
    m_followingLoading = loading;
    m_followingLoadError = std::move(error);
    Q_EMIT followingChanged();
}

void FeedViewModel::setFollowingOnly(bool on)
{
    if (on == m_followingOnly)
        return;
    m_followingOnly = on;
    Q_EMIT filtersChanged();
}

void FeedViewModel::setSelectedCategory(std::optional<VehicleCategory> category)
{
    // Equal means both unset or both set to the same value. The first test guards the second: when
    // `category` is set, m_selectedCategory is set too and may be dereferenced.
    if (category.has_value() == m_selectedCategory.has_value()
        && (!category || VehicleCategory::Value(*category) == VehicleCategory::Value(*m_selectedCategory)))
        return;
    m_selectedCategory = category;
    Q_EMIT filtersChanged();
}

QString FeedViewModel::selectedCategoryRaw() const
{
    return m_selectedCategory ? m_selectedCategory->rawValue() : QString();
}

void FeedViewModel::setSelectedCategoryRaw(const QString &raw)
{
    setSelectedCategory(VehicleCategory::fromRawValue(raw));
}

void FeedViewModel::setFeedChromeQuiet(bool quiet)
{
    if (quiet == m_feedChromeQuiet)
        return;
    m_feedChromeQuiet = quiet;
    Q_EMIT feedChromeQuietChanged();
}

void FeedViewModel::setToast(const QString &text)
{
    // The same text again emits nothing while it is still stored. Only after the screen has
    // cleared the toast can an identical message appear a second time.
    if (text == m_toast)
        return;
    m_toast = text;
    Q_EMIT toastChanged();
}

void FeedViewModel::setErrorToast(const QString &text)
{
    if (text == m_errorToast)
        return;
    m_errorToast = text;
    Q_EMIT errorToastChanged();
}

QString FeedViewModel::uploadStateKind() const
{
    // No default branch, so that a compiler can warn about a kind added later; until it gets a
    // case, such a kind would read as "idle".
    switch (m_uploadState.kind) {
    case UploadState::Kind::working:
        return QStringLiteral("working");
    case UploadState::Kind::failure:
        return QStringLiteral("failure");
    case UploadState::Kind::success:
        return QStringLiteral("success");
    case UploadState::Kind::idle:
        break;
    }
    return QStringLiteral("idle");
}

void FeedViewModel::resetUploadState(const QString &kind)
{
    // Other texts are ignored, so the screen can acknowledge an outcome but not invent one.
    if (kind == QLatin1String("idle"))
        setUploadState(UploadState::idle());
}

void FeedViewModel::setUploadState(UploadState state)
{
    if (state == m_uploadState)
        return;
    m_uploadState = std::move(state);
    Q_EMIT uploadStateChanged();
}

void FeedViewModel::setLastUploadWasVideo(bool video)
{
    if (video == m_lastUploadWasVideo)
        return;
    m_lastUploadWasVideo = video;
    // Shares the signal of the upload state: changing both emits it twice, and the first time only
    // one of them is new.
    Q_EMIT uploadStateChanged();
}

void FeedViewModel::setCommentsItem(std::optional<FeedItem> item)
{
    if (item == m_commentsItem)
        return;
    // Only the item changes here; the comments of the previous sheet stay in m_comments until
    // setComments() replaces them.
    m_commentsItem = std::move(item);
    Q_EMIT commentsChanged();
}

void FeedViewModel::setComments(QList<Comment> comments)
{
    if (comments == m_comments)
        return;
    m_comments = std::move(comments);
    Q_EMIT commentsChanged();
}

void FeedViewModel::setCommentsLoading(bool loading)
{
    if (loading == m_commentsLoading)
        return;
    m_commentsLoading = loading;
    Q_EMIT commentsChanged();
}

void FeedViewModel::setCurrentUser(const User &user)
{
    // A new role under the same uid is a change too, because audience() hands the role to the
    // ranking. Other fields of the user are not kept here.
    if (m_currentUserUid == user.uid && m_currentUserRole == user.role)
        return;
    m_currentUserUid = user.uid;
    m_currentUserRole = user.role;
    Q_EMIT currentUserChanged();
}

void FeedViewModel::setSearchFocusIdText(const QString &id)
{
    // Empty text becomes "none", so that clearing an already cleared focus compares equal and
    // emits nothing.
    std::optional<QString> focus = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (focus == m_searchFocusId)
        return;
    m_searchFocusId = std::move(focus);
    Q_EMIT searchFocusIdChanged();
}

void FeedViewModel::setActivity(ActivitySummary activity)
{
    // The bell is computed again for every snapshot of an own item, mostly with the same result;
    // this keeps its label from being updated each time.
    if (activity == m_activity)
        return;
    m_activity = std::move(activity);
    Q_EMIT activityChanged();
}

#include "moc_FeedViewModel.cpp"
