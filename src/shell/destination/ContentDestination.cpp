/*
 * Finds one linked item and puts it as the sole entry into a private feed state, which the screen
 * then displays. Loading first fills that feed as usual and searches it, and asks for the author's
 * items only when the search finds nothing. The result passes the moderation check before it
 * replaces the feed's list. Readiness is withdrawn at the start and given back at the end, so the
 * intermediate contents do not count as the answer.
 */
#include "ContentDestination.h"

#include "ranking/ModeratorHiding.h"
#include "session/AuthViewModel.h"
#include "components/ScreenTypes.h"
#include "text/FeatureText.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QFile>

#include <qcorotask.h>

#include <algorithm>

ContentDestination::ContentDestination(QObject *parent) : QObject(parent)
{
    // Whether an item is shown depends on the feed's list as well as on readiness, so a later
    // change of the list must reach the same bindings.
    connect(&m_feed, &FeedViewModel::itemsChanged, this, &ContentDestination::readyChanged);
}

void ContentDestination::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT itemChanged();
}

void ContentDestination::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    Q_EMIT itemChanged();
}

void ContentDestination::setAuthorUid(const QString &uid)
{
    if (uid == m_authorUid)
        return;
    m_authorUid = uid;
    Q_EMIT itemChanged();
}

bool ContentDestination::isVideo() const
{
    return m_kind == QLatin1String("video");
}

QString ContentDestination::title() const
{
    return isVideo() ? QStringLiteral("Video") : featureText(QStringLiteral("Beitrag"), QStringLiteral("Post"));
}

namespace {

// A linked item's view is loaded ahead with the other screens that Loaders take by address.
void announceItemView()
{
    ScreenTypes::announce(ContentDestination::itemView());
}

} // namespace

// Qt runs this function when the application object is created, before any screen asks for the
// view.
Q_COREAPP_STARTUP_FUNCTION(announceItemView)

QUrl ContentDestination::itemView()
{
    // The feed screens sit above the shell: their view is there when the app was built with them.
    static const QString file = QStringLiteral(":/qt/qml/Quillmere/FeedScreens/qml/LinkedItemView.qml");
    // The same resource has two spellings: QFile takes ":/qt/…", while a URL needs "qrc:/qt/…",
    // which the added prefix produces.
    return QFile::exists(file) ? QUrl(QStringLiteral("qrc") + file) : QUrl();
}

void ContentDestination::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void ContentDestination::start()
{
    load(Platform::current().shared<AuthViewModel>().currentUser());
}

QCoro::Task<> ContentDestination::load(std::optional<User> user)
{
    // The coroutine is static and holds a guarded pointer, because the screen can be closed while
    // a load is suspended.
    return run(QPointer(this), std::move(user));
}

QCoro::Task<> ContentDestination::run(QPointer<ContentDestination> self, std::optional<User> user)
{
    // Leaves before readiness is touched, so a call without a user changes nothing.
    if (!user)
        co_return;
    // Must come before the load, which fills the list with other items that would otherwise pass
    // as the linked one.
    if (self->m_ready) {
        self->m_ready = false;
        Q_EMIT self->readyChanged();
    }
    co_await self->m_feed.load(*user);
    // The object may have been destroyed during the wait, so the pointer is tested after each
    // suspension before members are used again.
    if (!self)
        co_return;
    // Copied, since the property can change during the second wait and the search and the author
    // read must look for the same item.
    const QString id = self->m_itemId;
    const QList<FeedItem> &loaded = self->m_feed.items();
    const auto inFeed = std::find_if(loaded.begin(), loaded.end(), [&id](const FeedItem &item) {
        return item.id() == id;
    });
    std::optional<FeedItem> result;
    // The match is copied out of the feed's list here, because the reference and the iterator are
    // of no use once the list is replaced below.
    if (inFeed != loaded.end())
        result = *inFeed;
    else
        result = co_await readFromAuthor(self->isVideo(), self->m_authorUid, id);
    if (!self)
        co_return;
    // An item a moderator hid is gone for everybody but its author and staff, as in the feed.
    if (result && isHiddenFrom(*result, user->uid, user->role))
        result.reset();
    // An empty list is the form in which "no longer exists" reaches the screen: ready, but nothing
    // to show.
    QList<FeedItem> shown;
    if (result)
        shown.append(*result);
    self->m_feed.setItems(std::move(shown));
    self->m_feed.setSelectedCategory(std::nullopt);
    self->m_feed.setFollowingOnly(false);
    // Set last, after list and filters are in place, so that receivers of the signal read the
    // final state.
    self->m_ready = true;
    Q_EMIT self->readyChanged();
}

QCoro::Task<std::optional<FeedItem>> ContentDestination::readFromAuthor(bool video, QString authorUid, QString id)
{
    // A failed read is not the rider's business here: the screen says the item is gone.
    const FeedRepository repository;
    // Covers the awaited read too, as an exception from the task is rethrown at the co_await.
    try {
        if (video) {
            const QList<ShortVideo> videos = co_await repository.getShortsByAuthor(authorUid);
            for (const ShortVideo &candidate : videos) {
                if (candidate.id == id)
                    co_return FeedItem::video(candidate);
            }
        } else {
            const QList<Post> posts = co_await repository.getPostsByAuthor(authorUid);
            for (const Post &candidate : posts) {
                if (candidate.id == id)
                    co_return FeedItem::post(candidate);
            }
        }
    } catch (...) {
    }
    // Reached when no id matches and after a failed read alike; the caller cannot tell the two
    // apart.
    co_return std::nullopt;
}

#include "moc_ContentDestination.cpp"
