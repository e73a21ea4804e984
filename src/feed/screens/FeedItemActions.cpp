/*
 * Turns the keys and uids QML hands in into calls on one feed state. An item action looks its key
 * up in the feed's current items and does nothing when the item is gone; those that act for a user
 * also need one signed in. setFeed() ties the screen to a feed state with two row models and its
 * signals, and releaseFeed() undoes that before another feed is taken or the screen goes.
 */
#include "FeedItemActions.h"

#include "PostShare.h"

#include "Platform.h"
#include "device/ShareSheet.h"
#include "session/AuthViewModel.h"
#include "text/FeatureText.h"

FeedItemActions::FeedItemActions(QObject *parent) : QObject(parent)
{
}

FeedItemActions::~FeedItemActions()
{
    // Harmless after a subclass has released the feed already: the pointers are null by then.
    releaseFeed();
}

void FeedItemActions::releaseFeed()
{
    // Without this, the end of a feed state already replaced would run the handler from setFeed()
    // and delete the rows of its successor.
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    dropLists();
    m_feed = nullptr;
}

void FeedItemActions::setFeed(FeedViewModel *feed)
{
    if (feed == m_feed)
        return;
    releaseFeed();
    m_feed = feed;
    if (feed) {
        m_posts = new FeedItemListModel(feed, FeedItemListModel::Kind::Posts, this);
        m_videos = new FeedItemListModel(feed, FeedItemListModel::Kind::Videos, this);
        connect(feed, &FeedViewModel::commentsChanged, this, &FeedItemActions::showsCommentsChanged);
        // A feed state that goes first takes its rows along.
        connect(feed, &QObject::destroyed, this, [this] {
            // Qt clears a QPointer before it emits destroyed(), so m_feed already reads null here
            // and feedChanged() makes QML read null for all three properties.
            dropLists();
            Q_EMIT feedChanged();
        });
    }
    // Sent after the feed and both lists are in place, so that a handler reads the new ones
    // together.
    Q_EMIT feedChanged();
    Q_EMIT showsCommentsChanged();
}

void FeedItemActions::dropLists()
{
    // The lists watch the feed state, which may go before the children would.
    delete m_posts;
    delete m_videos;
    // Null again, so that a second call deletes nothing twice and QML reads no dangling list.
    m_posts = nullptr;
    m_videos = nullptr;
}

std::optional<User> FeedItemActions::currentUser() const
{
    // Asked anew for each action, so a sign-out between two taps counts at once.
    return Platform::current().shared<AuthViewModel>().currentUser();
}

void FeedItemActions::setOpenUid(const QString &uid)
{
    if (uid == m_openUid)
        return;
    m_openUid = uid;
    Q_EMIT openUidChanged();
    // A pushed profile covers the screen's pager.
    Q_EMIT feedActiveChanged();
}

bool FeedItemActions::showsComments() const
{
    return m_feed && m_feed->commentsItem().has_value();
}

void FeedItemActions::openAuthor(const QString &uid)
{
    setOpenUid(uid);
}

void FeedItemActions::openCommentAuthor(const QString &uid)
{
    closeComments();
    openAuthor(uid);
}

void FeedItemActions::closeComments()
{
    if (m_feed)
        m_feed->setCommentsItem(std::nullopt);
}

std::optional<FeedItem> FeedItemActions::itemForKey(const QString &key) const
{
    if (!m_feed)
        return std::nullopt;
    // Searches all the feed's items, not the filtered rows, and returns a copy that stays valid
    // when the action changes the feed's list.
    for (const FeedItem &item : m_feed->items()) {
        if (item.documentPath() == key)
            return item;
    }
    return std::nullopt;
}

void FeedItemActions::toggleLike(const QString &key)
{
    const std::optional<User> user = currentUser();
    // An item can be found just when m_feed is set, so the item check covers the feed too.
    if (const std::optional<FeedItem> item = itemForKey(key); item && user)
        m_feed->toggleLike(*item, *user);
}

void FeedItemActions::openComments(const QString &key)
{
    if (const std::optional<FeedItem> item = itemForKey(key); item && currentUser())
        m_feed->openComments(*item);
}

void FeedItemActions::toggleFollow(const QString &authorUid)
{
    // No item is looked up here, so the feed needs its own check.
    if (const std::optional<User> user = currentUser(); user && m_feed)
        m_feed->toggleFollow(authorUid, *user);
}

void FeedItemActions::deleteItem(const QString &key)
{
    const std::optional<User> user = currentUser();
    if (const std::optional<FeedItem> item = itemForKey(key); item && user)
        m_feed->deleteItem(*item, *user);
}

void FeedItemActions::toggleModeratorHidden(const QString &key)
{
    const std::optional<User> user = currentUser();
    // Passes the opposite of the item's present flag, which makes one action serve for hiding and
    // showing.
    if (const std::optional<FeedItem> item = itemForKey(key); item && user)
        m_feed->setModeratorHidden(*item, !item->isHiddenByModerator(), *user);
}

void FeedItemActions::blockAuthor(const QString &authorUid)
{
    if (const std::optional<User> user = currentUser(); user && m_feed)
        m_feed->blockUser(authorUid, *user);
}

void FeedItemActions::report(const QString &key)
{
    if (const std::optional<FeedItem> item = itemForKey(key))
        m_feed->reportContent(*item);
}

void FeedItemActions::setPreference(const QString &key, bool more)
{
    if (const std::optional<FeedItem> item = itemForKey(key))
        m_feed->setPreference(*item, more);
}

void FeedItemActions::share(const QString &key)
{
    const std::optional<FeedItem> item = itemForKey(key);
    if (!item || !item->isPost())
        return;
    const QString text = PostShare::text(item->authorUsername(), item->id());
    if (Platform::current().shareSheet().shareText(text) == ShareSheet::Outcome::Copied)
        m_feed->setToast(featureText(QStringLiteral("Link in die Zwischenablage kopiert."),
                                     QStringLiteral("Link copied to the clipboard.")));
}

#include "moc_FeedItemActions.cpp"
