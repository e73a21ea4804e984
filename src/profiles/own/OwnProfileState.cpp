/*
 * Joins the session's rider, the repeatedly read videos and posts, and the uploads under way into
 * one grid. Session changes, upload changes, finished reads and pin changes all end in
 * updateGrid(), which rebuilds the grid from the current lists. The loader runs only while the tab
 * is active and a rider is signed in. Coroutines hold the object through a QPointer and test it
 * after a wait before touching members, because the tab may be destroyed meanwhile.
 */
#include "OwnProfileState.h"

#include "OwnProfileContent.h"

#include "ProfileMenuSlots.h"

#include "Platform.h"
#include "core/Clock.h"
#include "data/records/VideoUploadStatus.h"
#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"
#include "grid/ProfileMedia.h"
#include "session/AuthViewModel.h"
#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include <utility>

namespace {

AuthViewModel &ownProfileSession()
{
    return Platform::current().shared<AuthViewModel>();
}

} // namespace

OwnProfileState::OwnProfileState(QObject *parent) : QObject(parent), m_media(new ProfileMediaGridModel(this))
{
    // The grid is set up before the signals are connected and before the first updateGrid() fills
    // it.
    m_media->setOwn(true);
    m_media->setCanPin(true);
    // Both connections name this object as receiver, so Qt drops them when it is destroyed,
    // although the senders are shared.
    connect(&ownProfileSession(), &AuthViewModel::currentUserChanged, this, &OwnProfileState::onSessionChanged);
    connect(&Platform::current().shared<VideoUploadStatus>(), &VideoUploadStatus::videosChanged, this,
            &OwnProfileState::updateGrid);
    refreshUsernameRule();
    updateGrid();
}

OwnProfileState::~OwnProfileState() = default;

void OwnProfileState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    // Time passes while the tab is hidden, so a waiting period may have ended without any session
    // change to announce it.
    if (active)
        refreshUsernameRule();
    restartLoader();
}

qint64 OwnProfileState::likeTotal() const
{
    qint64 total = 0;
    // Sums the merged list, not m_myVideos, so a video present both as upload and as loaded copy
    // counts once.
    for (const ShortVideo &video : ownVideos())
        total += video.likeCount;
    for (const Post &post : m_myPosts)
        total += post.likeCount;
    return total;
}

QList<ShortVideo> OwnProfileState::ownVideos() const
{
    return OwnProfileContent::ownVideos(m_myVideos, Platform::current().shared<VideoUploadStatus>().videos(),
                                        signedInUid());
}

QString OwnProfileState::signedInUid() const
{
    const std::optional<User> &user = ownProfileSession().currentUser();
    return user ? user->uid : QString();
}

QCoro::Task<> OwnProfileState::saveUsername(QString draft)
{
    // One save at a time: a second call returns before it changes the error or sends anything.
    if (m_usernameSaving)
        co_return;
    m_usernameSaving = true;
    m_usernameError.clear();
    Q_EMIT usernameSaveChanged();
    QPointer<OwnProfileState> self(this);
    // The answer is the refusal text, and an empty string means the name was stored. The draft is
    // taken by value because the coroutine can outlive the caller's string.
    const QString refusal = co_await ownProfileSession().updateUsername(std::move(draft));
    if (!self)
        co_return;
    // The flag and the error are published before usernameSaved(), so a handler of that signal
    // already finds the save finished.
    self->m_usernameSaving = false;
    self->m_usernameError = refusal;
    Q_EMIT self->usernameSaveChanged();
    if (refusal.isEmpty())
        Q_EMIT self->usernameSaved();
}

void OwnProfileState::startSaveUsername(const QString &draft)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    saveUsername(draft);
}

void OwnProfileState::clearUsernameError()
{
    if (m_usernameError.isEmpty())
        return;
    m_usernameError.clear();
    Q_EMIT usernameSaveChanged();
}

void OwnProfileState::refreshUsernameRule()
{
    const std::optional<User> &user = ownProfileSession().currentUser();
    const std::optional<qint64> changedAt = user ? user->usernameChangedAtEpochMillis : std::nullopt;
    const bool allowed = OwnProfileContent::mayChangeUsername(changedAt, Platform::current().clock().nowMs());
    // Dereferencing is sound here, since the change is refused only when a stamp of at least 1
    // exists; without one, the rule allows it and the date stays empty.
    const QString date = allowed ? QString() : OwnProfileContent::usernameChangeDate(*changedAt);
    if (allowed == m_usernameChangeAllowed && date == m_usernameChangeDate)
        return;
    m_usernameChangeAllowed = allowed;
    m_usernameChangeDate = date;
    Q_EMIT usernameRuleChanged();
}

QUrl OwnProfileState::communityToolsView() const
{
    return ProfileMenuSlots::view(QStringLiteral("communityTools"));
}

QUrl OwnProfileState::weeklySuggestionView() const
{
    return ProfileMenuSlots::view(QStringLiteral("weeklySuggestion"));
}

bool OwnProfileState::hasBanner() const
{
    const std::optional<User> &user = ownProfileSession().currentUser();
    return user && user->bannerUrl.has_value();
}

QString OwnProfileState::bannerImage() const
{
    const std::optional<User> &user = ownProfileSession().currentUser();
    if (!user || !user->bannerUrl)
        return {};
    // An address that does not parse as a web address gives an empty string while hasBanner()
    // stays true, which lets the screen tell a placeholder from no banner.
    const std::optional<QUrl> address = webAddress(*user->bannerUrl);
    return address ? address->toString() : QString();
}

QVariantMap OwnProfileState::ownVideo(const QString &id) const
{
    // Searches the merged list, so an upload that is not loaded yet is found too.
    for (const ShortVideo &video : ownVideos()) {
        if (video.id == id) {
            QVariantMap fields = video.asFirestoreData();
            fields.insert(QStringLiteral("id"), video.id);
            return fields;
        }
    }
    return {};
}

void OwnProfileState::onSessionChanged()
{
    // The banner and username rule depend on the record, the loader on the uid, and the grid on
    // whose uploads may show, so each is renewed here.
    Q_EMIT recordChanged();
    refreshUsernameRule();
    restartLoader();
    updateGrid();
}

void OwnProfileState::restartLoader()
{
    const QString uid = signedInUid();
    // Reached on hiding the tab and on signing out. Only the reading stops; the lists are left as
    // they are.
    if (!m_active || uid.isEmpty()) {
        m_loader.cancel();
        return;
    }
    // The task gets a QPointer rather than this, so a read still waiting when the object goes away
    // cannot reach it.
    QPointer<OwnProfileState> self(this);
    m_loader.start(
        uid, [self, uid](CancellationToken token) { return runLoader(self, uid, std::move(token)); }, [] {});
}

// Each pass reads videos, then posts, then sleeps for the reload interval. It is static and works
// through `self`, so it can resume after the object is gone.
QCoro::Task<> OwnProfileState::runLoader(QPointer<OwnProfileState> self, QString uid, CancellationToken token)
{
    const FeedRepository repository;
    while (!token.isCancelled()) {
        // A failed read keeps what the list holds; the next pass comes at the usual time.
        std::optional<QList<ShortVideo>> videos;
        try {
            videos = co_await repository.getShortsByAuthor(uid);
        } catch (...) {
        }
        // Checked after each read, before publishing: a cancelled pass must not put its result
        // into the lists.
        if (token.isCancelled() || !self)
            co_return;
        // Videos are published without waiting for the posts. After a failed read both arguments
        // are empty and setContent() changes nothing.
        self->setContent(std::move(videos), std::nullopt);

        std::optional<QList<Post>> posts;
        try {
            posts = co_await repository.getPostsByAuthor(uid);
        } catch (...) {
        }
        if (token.isCancelled() || !self)
            co_return;
        self->setContent(std::nullopt, std::move(posts));
        self->refreshUsernameRule();

        // A false result ends the loop, so no further read begins.
        if (!co_await Platform::current().clock().sleep(reloadIntervalMs, token))
            co_return;
    }
}

void OwnProfileState::setContent(std::optional<QList<ShortVideo>> videos, std::optional<QList<Post>> posts)
{
    if (!videos && !posts)
        return;
    if (videos)
        m_myVideos = std::move(*videos);
    if (posts)
        m_myPosts = std::move(*posts);
    updateGrid();
}

void OwnProfileState::updateGrid()
{
    m_media->setItems(ownVideos(), m_myPosts);
    Q_EMIT contentChanged();
}

QCoro::Task<> OwnProfileState::toggleSpotlight(QString kind, QString id)
{
    const bool isVideo = kind == QStringLiteral("video");
    // Stays empty when the id is not in the loaded list, which is then treated as not pinned, so
    // the call asks for a pin.
    std::optional<bool> pinned;
    if (isVideo) {
        for (const ShortVideo &video : std::as_const(m_myVideos)) {
            if (video.id == id) {
                pinned = video.isSpotlight;
                break;
            }
        }
    } else {
        for (const Post &post : std::as_const(m_myPosts)) {
            if (post.id == id) {
                pinned = post.isSpotlight;
                break;
            }
        }
    }
    const bool spotlight = !pinned.value_or(false);
    // Only pinning is limited. With three items pinned, a further pin stops here before any
    // request, while unpinning one of them goes through.
    if (spotlight && OwnProfileContent::pinnedCount(m_myVideos, m_myPosts) >= ProfileMedia::pinLimit) {
        ownProfileSession().setToastMessage(
            localizedString(QStringLiteral("profile_spotlight_limit_reached")).arg(ProfileMedia::pinLimit));
        co_return;
    }

    QPointer<OwnProfileState> self(this);
    // Held separately from `self`, so a failure can still be shown after the tab's state is
    // destroyed.
    QPointer<AuthViewModel> session(&ownProfileSession());
    const FeedRepository repository;
    try {
        if (isVideo)
            co_await repository.setShortSpotlight(id, spotlight);
        else
            co_await repository.setPostSpotlight(id, spotlight);
    } catch (...) {
        const QString text = describeFeedFailure(std::current_exception());
        if (session)
            session->setToastMessage(text);
        co_return;
    }
    if (!self)
        co_return;
    // The item is looked up again by id because a reload during the wait may have replaced the
    // list. The local change shows the new pin without waiting for the next read.
    if (isVideo) {
        for (ShortVideo &video : self->m_myVideos) {
            if (video.id == id) {
                video.isSpotlight = spotlight;
                break;
            }
        }
    } else {
        for (Post &post : self->m_myPosts) {
            if (post.id == id) {
                post.isSpotlight = spotlight;
                break;
            }
        }
    }
    self->updateGrid();
}

bool OwnProfileState::usernameDraftFits(const QString &draft)
{
    return OwnProfileContent::usernameDraftFits(draft);
}

void OwnProfileState::startToggleSpotlight(const QString &kind, const QString &id)
{
    toggleSpotlight(kind, id);
}

#include "moc_OwnProfileState.cpp"
