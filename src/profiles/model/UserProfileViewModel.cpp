/*
 * Holds what one rider's profile screen shows and runs its reads and actions as coroutines. setUid
 * names the rider, and load then fills in the record, the content and the relation one after the
 * other, each through a setter that signals the screen. Following and blocking show the new state
 * first and put the old one back when the call fails, while a friend action waits for the answer.
 * A coroutine reaches the model through Self and tests it after every await, because the model may
 * be gone by then.
 */
#include "UserProfileViewModel.h"

#include "grid/ProfileMediaGridModel.h"

#include "SocialIds.h"
#include "SocialRepository.h"
#include "friends/FriendRepository.h"

#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"
#include "ranking/ModeratorHiding.h"
#include "reports/ReportVisibility.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"
#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include "Platform.h"

#include <algorithm>

namespace {

QString reportSentText()
{
    // Getting the key itself back is taken to mean that there is no translation, and the English
    // text steps in.
    const QString text = localizedString(QStringLiteral("report_sent"));
    return text == QLatin1String("report_sent") ? QStringLiteral("Report submitted") : text;
}

template<typename Value>
QCoro::Task<std::optional<Value>> attempt(QCoro::Task<Value> task)
{
    // Turns any exception into an empty optional, so that one failed read does not stop those that
    // runLoad makes after it. The reason is lost, so this suits reads whose failure is not
    // reported.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The signed-in rider's role as the session read it; a member's while the session knows no other.
UserRole roleOf(const std::optional<QString> &viewer)
{
    const std::optional<User> &user = Platform::current().shared<AuthViewModel>().currentUser();
    // The uids are compared because runLoad takes `viewer` before several awaits. If the session
    // has since passed to another rider, that rider's role must not decide what this viewer is
    // shown.
    return user && viewer && user->uid == *viewer ? user->role : UserRole::member;
}

// The author's items that `viewer` is shown: one a moderator hid only to its author and to staff,
// as the feed shows it.
template<typename Record>
QList<Record> shownTo(const std::optional<QList<Record>> &records, const std::optional<QString> &viewer)
{
    QList<Record> shown;
    const UserRole role = roleOf(viewer);
    // A failed read arrives as an empty optional and gives an empty list, just like an author
    // without items.
    for (const Record &record : records.value_or(QList<Record>())) {
        // The feed item is made only for the test below; the record itself goes into the result,
        // in its original order. `if constexpr` is needed because each factory is compiled only
        // for its own record type.
        const FeedItem item = [&record] {
            if constexpr (std::is_same_v<Record, ShortVideo>)
                return FeedItem::video(record);
            else
                return FeedItem::post(record);
        }();
        if (!isHiddenFrom(item, viewer, role))
            shown.append(record);
    }
    return shown;
}

} // namespace

// The grid model is a child of this object and is deleted with it.
UserProfileViewModel::UserProfileViewModel(QObject *parent)
    : QObject(parent), m_media(new ProfileMediaGridModel(this))
{
}

UserProfileViewModel::~UserProfileViewModel() = default;

void UserProfileViewModel::setUid(const QString &uid)
{
    // The first non-empty uid is final: after setUid("a"), setUid("b") changes nothing. The uid a
    // running coroutine was given therefore stays the model's own.
    if (!m_uid.isEmpty() || uid.isEmpty())
        return;
    m_uid = uid;
    Q_EMIT uidChanged();
}

QString UserProfileViewModel::username() const
{
    return m_user ? m_user->username : QString();
}

bool UserProfileViewModel::isVerified() const
{
    return m_user && m_user->isVerified;
}

qint64 UserProfileViewModel::greenBadgeUntilEpochMillis() const
{
    return m_user ? m_user->greenBadgeUntilEpochMillis : 0;
}

QString UserProfileViewModel::avatarUrl() const
{
    return m_user ? m_user->avatarUrl.value_or(QString()) : QString();
}

QString UserProfileViewModel::bannerUrl() const
{
    if (!m_user || !m_user->bannerUrl)
        return {};
    // Unlike the avatar's address, which is passed on as stored, the banner's must be accepted by
    // webAddress; otherwise the result is the same as for no banner.
    const std::optional<QUrl> address = webAddress(*m_user->bannerUrl);
    return address ? address->toString() : QString();
}

QString UserProfileViewModel::bio() const
{
    return m_user ? m_user->bio : QString();
}

QVariantList UserProfileViewModel::badges() const
{
    QVariantList badges;
    if (!m_user)
        return badges;
    for (const ProfileBadge &badge : m_user->profileBadges) {
        badges.append(QVariantMap{{QStringLiteral("id"), badge.id},
                                  {QStringLiteral("name"), badge.name},
                                  {QStringLiteral("imageUrl"), badge.imageUrl},
                                  {QStringLiteral("kind"), badge.kind}});
    }
    return badges;
}

QStringList UserProfileViewModel::vehicleCategories() const
{
    QStringList raw;
    if (m_user) {
        for (const VehicleCategory &category : m_user->vehicleCategories)
            raw.append(category.rawValue());
    }
    return raw;
}

qint64 UserProfileViewModel::followerCount() const
{
    return m_user ? m_user->followerCount : 0;
}

qint64 UserProfileViewModel::followingCount() const
{
    return m_user ? m_user->followingCount : 0;
}

// Adds up the items on display, so one that shownTo left out does not count. A negative count is
// taken as 0: likes of 5, -2 and 3 give 8, not 6.
qint64 UserProfileViewModel::likeTotal() const
{
    qint64 total = 0;
    for (const ShortVideo &video : m_shorts)
        total += std::max<qint64>(0, video.likeCount);
    for (const Post &post : m_posts)
        total += std::max<qint64>(0, post.likeCount);
    return total;
}

void UserProfileViewModel::setToast(const QString &toast)
{
    setToastValue(toast.isEmpty() ? std::nullopt : std::optional<QString>(toast));
}

void UserProfileViewModel::setToastValue(std::optional<QString> toast)
{
    // The same text twice in a row emits nothing the second time, so the screen has to clear a
    // toast with setToast and an empty text before an equal one can appear again.
    if (toast == m_toast)
        return;
    m_toast = std::move(toast);
    Q_EMIT toastChanged();
}

void UserProfileViewModel::setLoading(bool loading, std::optional<QString> error)
{
    // Flag and error share one signal, and each call sets both: passing no error clears the
    // previous one.
    if (loading == m_isLoading && error == m_loadError)
        return;
    m_isLoading = loading;
    m_loadError = std::move(error);
    Q_EMIT loadingChanged();
}

void UserProfileViewModel::setUser(std::optional<User> user)
{
    if (user == m_user)
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void UserProfileViewModel::setContent(QList<ShortVideo> shorts, QList<Post> posts)
{
    m_shorts = std::move(shorts);
    m_posts = std::move(posts);
    // The grid is filled before the signal, so that whoever answers contentChanged finds the grid
    // and likeTotal in step. The signal is sent even when the content is the same.
    m_media->setItems(m_shorts, m_posts);
    Q_EMIT contentChanged();
}

void UserProfileViewModel::setRelation(bool following, bool blocked, FriendState friendState)
{
    // The three values share one signal. A caller changing one passes the model's present values
    // for the others.
    if (following == m_isFollowing && blocked == m_isBlocked && friendState == m_friendState)
        return;
    m_isFollowing = following;
    m_isBlocked = blocked;
    m_friendState = friendState;
    Q_EMIT relationChanged();
}

QCoro::Task<> UserProfileViewModel::load()
{
    return runLoad(Self(this), m_uid);
}

// `uid` is taken by value so that it lives in the coroutine's frame and stays valid across the
// awaits even if the model is destroyed.
QCoro::Task<> UserProfileViewModel::runLoad(Self self, QString uid)
{
    co_await ReportVisibility::shared().refresh();
    if (!self)
        co_return;
    // Read once and kept for the whole load, so videos and posts are filtered for the same viewer.
    const std::optional<QString> viewer = SocialIds::signedInRider();
    if (viewer != self->m_viewerUid) {
        self->m_viewerUid = viewer;
        Q_EMIT self->viewerChanged();
    }
    self->setLoading(true, std::nullopt);
    // An id our authentication never issues names no rider: nothing is read for it.
    if (!SocialIds::isValidUid(uid)) {
        self->setUser(std::nullopt);
        self->setLoading(false, std::nullopt);
        co_return;
    }

    std::optional<QString> failure;
    std::optional<User> user;
    try {
        user = co_await AuthRepository().getUserById(uid);
    } catch (...) {
        failure = describeFeedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // After a failure the record of an earlier load stays on display, next to the error set below.
    if (!failure)
        self->setUser(std::move(user));
    // Loading ends with the rider's record. Content and relation are still to come, and a failure
    // there does not reach the load error.
    self->setLoading(false, std::move(failure));

    const FeedRepository feed;
    const std::optional<QList<ShortVideo>> shorts = co_await attempt(feed.getShortsByAuthor(uid));
    if (!self)
        co_return;
    const std::optional<QList<Post>> posts = co_await attempt(feed.getPostsByAuthor(uid));
    if (!self)
        co_return;
    // Set in one step after both reads, so the grid is not filled twice.
    self->setContent(shownTo(shorts, viewer), shownTo(posts, viewer));

    const SocialRepository social;
    const std::optional<bool> following = co_await attempt(social.isFollowing(uid));
    if (!self)
        co_return;
    // Each answer is shown as it arrives. The other two values are read from the model now, after
    // the await, so a change made to them meanwhile is kept.
    self->setRelation(following.value_or(false), self->m_isBlocked, self->m_friendState);
    const std::optional<QSet<QString>> blocked = co_await attempt(social.getBlockedUids());
    if (!self)
        co_return;
    self->setRelation(self->m_isFollowing, blocked && blocked->contains(uid), self->m_friendState);
    const std::optional<FriendState> friendState = co_await attempt(FriendRepository::shared().status(uid));
    if (!self)
        co_return;
    self->setRelation(self->m_isFollowing, self->m_isBlocked, friendState.value_or(FriendState::none));
}

QCoro::Task<> UserProfileViewModel::friendAction()
{
    FriendRepository &friends = FriendRepository::shared();
    // One action whose meaning follows the state: with no tie it sends a request, an incoming
    // request is accepted, and a request already sent or a friendship is removed. There is no
    // default case, so a compiler can warn when a new state is added.
    switch (m_friendState) {
    case FriendState::none:
        return runFriendCall(Self(this), friends.request(m_uid));
    case FriendState::incoming:
        return runFriendCall(Self(this), friends.respond(m_uid, true));
    case FriendState::requested:
    case FriendState::friends:
        break;
    }
    return runFriendCall(Self(this), friends.remove(m_uid));
}

QCoro::Task<> UserProfileViewModel::declineFriendRequest()
{
    return runFriendCall(Self(this), FriendRepository::shared().respond(m_uid, false));
}

QCoro::Task<> UserProfileViewModel::runFriendCall(Self self, QCoro::Task<FriendState> call)
{
    std::optional<FriendState> changed;
    std::optional<QString> failure;
    try {
        changed = co_await std::move(call);
    } catch (...) {
        failure = describeFeedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // The new state is the one the call returned, not one assumed beforehand, so a failure has
    // nothing to put back and only shows its text.
    if (changed)
        self->setRelation(self->m_isFollowing, self->m_isBlocked, *changed);
    else
        self->setToastValue(failure);
}

QCoro::Task<> UserProfileViewModel::toggleFollow()
{
    const bool wasFollowing = m_isFollowing;
    // Following a rider one blocks would contradict the block; a follow kept from before may end.
    if (m_isBlocked && !wasFollowing)
        co_return;
    // Shown before the call is made. The old value travels along as `wasFollowing`, which both
    // picks the call and is what a failure restores.
    setRelation(!wasFollowing, m_isBlocked, m_friendState);
    co_await runToggleFollow(Self(this), m_uid, wasFollowing);
}

QCoro::Task<> UserProfileViewModel::runToggleFollow(Self self, QString uid, bool wasFollowing)
{
    std::optional<bool> changed;
    try {
        const SocialRepository social;
        if (wasFollowing)
            changed = co_await social.unfollow(uid);
        else
            changed = co_await social.follow(uid);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Empty means that the call threw. A returned false is no failure: the edge was already as
    // wanted, so the relation shown stays and the counter is left alone.
    if (!changed) {
        self->setRelation(wasFollowing, self->m_isBlocked, self->m_friendState);
        self->setToastValue(QStringLiteral("Folgen konnte nicht gespeichert werden."));
        co_return;
    }
    // Only an edge that really came or went moves the shown counter.
    if (*changed && self->m_user) {
        // Works on a copy because setUser compares it with the stored record and signals only a
        // difference; a count changed in place would go unnoticed. From 10, a follow gives 11 and
        // an unfollow 9; from 0, an unfollow stays at 0.
        User user = *self->m_user;
        user.followerCount = std::max<qint64>(0, user.followerCount + (wasFollowing ? -1 : 1));
        self->setUser(std::move(user));
    }
}

QCoro::Task<> UserProfileViewModel::toggleBlock()
{
    const bool wasBlocked = m_isBlocked;
    // Shown at once, as with a follow; runToggleBlock puts `wasBlocked` back if the call fails.
    setRelation(m_isFollowing, !wasBlocked, m_friendState);
    return runToggleBlock(Self(this), m_uid, wasBlocked);
}

QCoro::Task<> UserProfileViewModel::runToggleBlock(Self self, QString uid, bool wasBlocked)
{
    std::optional<QString> failure;
    try {
        const SocialRepository social;
        if (wasBlocked)
            co_await social.unblockUser(uid);
        else
            co_await social.blockUser(uid);
    } catch (...) {
        failure = describeFeedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        // Restores the block alone, as the follow and friend state may have changed during the
        // call.
        self->setRelation(self->m_isFollowing, wasBlocked, self->m_friendState);
        self->setToastValue(QStringLiteral("Aktion fehlgeschlagen: ") + *failure);
        co_return;
    }
    self->setToastValue(wasBlocked ? QStringLiteral("Blockierung aufgehoben.") : QStringLiteral("Nutzer blockiert."));
}

QCoro::Task<> UserProfileViewModel::reportProfile()
{
    return runReport(Self(this), m_uid);
}

QCoro::Task<> UserProfileViewModel::runReport(Self self, QString uid)
{
    std::optional<QString> failure;
    try {
        co_await FeedRepository().reportProfile(uid);
    } catch (...) {
        failure = describeFeedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        self->setToastValue(failure);
        co_return;
    }
    // Marked only once the report has gone through, under the path of the rider's document: uid
    // "abc" gives "users/abc".
    ReportVisibility::shared().mark(QStringLiteral("users/") + uid);
    self->setToastValue(reportSentText());
}

void UserProfileViewModel::startLoad()
{
    // The start methods drop the task they are given. A QCoro task begins to run when called and
    // goes on without a holder, so the caller learns the outcome from the model's signals.
    load();
}

void UserProfileViewModel::startFriendAction()
{
    friendAction();
}

void UserProfileViewModel::startDeclineFriendRequest()
{
    declineFriendRequest();
}

void UserProfileViewModel::startToggleFollow()
{
    toggleFollow();
}

void UserProfileViewModel::startToggleBlock()
{
    toggleBlock();
}

void UserProfileViewModel::startReportProfile()
{
    reportProfile();
}

#include "moc_UserProfileViewModel.cpp"
