/*
 * Connects the feed state, the session, shared links, composer requests and header taps to what
 * the feed screen shows. Changes that affect the content area end in updateContent(), which
 * gathers its inputs afresh and signals only a real difference. Longer work runs in static
 * coroutines that hold the screen through a QPointer and test it after an await, because the
 * screen can be destroyed while they are suspended. m_loading ties loads and links together: a
 * link that arrives during a load stays unmarked until runStart() finishes and asks for it again.
 * feedActive() is computed from several fields, so the setters of those fields also emit
 * feedActiveChanged.
 */
#include "FeedScreenState.h"

#include "links/ContentLinkRouter.h"
#include "request/CreateRequest.h"

#include "Platform.h"
#include "session/AuthViewModel.h"
#include "text/FeatureText.h"
#include "vehicles/VehicleCategory.h"

#include <algorithm>

FeedScreenState::FeedScreenState(QObject *parent) : FeedItemActions(parent)
{
    // The base is constructed before the member m_feed, so the feed state is handed over here in
    // the body and not through the base constructor. It has to precede the connections below,
    // which rely on the lists being connected already.
    setFeed(&m_feed);

    // The lists follow the feed state first (they were connected first); the content area after.
    for (auto signal : {&FeedViewModel::itemsChanged, &FeedViewModel::isLoadingChanged,
                        &FeedViewModel::loadErrorsChanged, &FeedViewModel::followingChanged,
                        &FeedViewModel::filtersChanged, &FeedViewModel::socialChanged,
                        &FeedViewModel::currentUserChanged})
        connect(&m_feed, signal, this, &FeedScreenState::updateContent);
    connect(&m_feed, &FeedViewModel::filtersChanged, this, &FeedScreenState::categoryChanged);
    connect(&m_feed, &FeedViewModel::activityChanged, this, &FeedScreenState::activityChanged);
    connect(&m_feed, &FeedViewModel::uploadStateChanged, this, &FeedScreenState::onUploadState);

    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    connect(&session, &AuthViewModel::currentUserChanged, this, [this] {
        Q_EMIT userChanged();
        updateContent();
    });
    connect(&ContentLinkRouter::shared(), &ContentLinkRouter::requestChanged, this, &FeedScreenState::openPendingLink);
    CreateRequest &create = CreateRequest::shared();
    // A composer request that arrives while the screen is not visible stays pending; appear()
    // takes it later. Links have no such condition and are handled off screen too.
    connect(&create, &CreateRequest::pendingChanged, this, [this] {
        if (m_visible)
            takeCreateRequest();
    });
    // No signal has fired yet, so the first content value has to be worked out by hand.
    updateContent();
}

FeedScreenState::~FeedScreenState()
{
    // The lists watch the feed state, which goes before the base would drop them.
    releaseFeed();
}

QString FeedScreenState::uid() const
{
    const std::optional<User> user = currentUser();
    return user ? user->uid : QString();
}

void FeedScreenState::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    Q_EMIT isActiveChanged();
    Q_EMIT feedActiveChanged();
    // Entering the tab refreshes blocks and follows; leaving it starts nothing.
    if (active)
        runSocialRefresh(Self(this));
}

void FeedScreenState::setShowStory(bool show)
{
    if (show == m_showStory)
        return;
    m_showStory = show;
    Q_EMIT feedActiveChanged();
}

void FeedScreenState::setShowCreate(bool show)
{
    if (show == m_showCreate)
        return;
    m_showCreate = show;
    Q_EMIT showCreateChanged();
    Q_EMIT feedActiveChanged();
}

QString FeedScreenState::composerCategory() const
{
    const std::optional<User> user = currentUser();
    if (user && !user->vehicleCategories.isEmpty())
        return user->vehicleCategories.first().rawValue();
    return VehicleCategory(VehicleCategory::eScooter).rawValue();
}

void FeedScreenState::setChatUid(const QString &uid)
{
    if (uid == m_chatUid)
        return;
    m_chatUid = uid;
    Q_EMIT chatUidChanged();
    Q_EMIT feedActiveChanged();
}

int FeedScreenState::activityCount() const
{
    const ActivitySummary &activity = m_feed.activity();
    const qint64 total = activity.newLikes + activity.newComments + activity.newFollowers;
    // The clamp works on 64 bits before the value is narrowed, so the cast to int cannot overflow:
    // a total of 6 stays 6, and 1'500'000 becomes 1'000'000.
    return int(std::clamp<qint64>(total, 0, 1'000'000));
}

QString FeedScreenState::categoryLabel() const
{
    if (const std::optional<VehicleCategory> &category = m_feed.selectedCategory())
        return category->localizedLabel();
    return localizedString(QStringLiteral("common_all"));
}

void FeedScreenState::setTab(FeedTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
    updateContent();
}

// Collects every input in one struct and leaves the choice to decideFeedContent(), so the result
// depends on the present state and not on which signal came. The switch then picks the text
// belonging to that choice; values without a text keep an empty message.
void FeedScreenState::updateContent()
{
    FeedContentInputs in;
    in.signedIn = signedIn();
    in.tab = m_tab;
    in.isLoading = m_feed.isLoading();
    in.itemsEmpty = m_feed.items().isEmpty();
    in.loadError = m_feed.loadError();
    in.postsLoadError = m_feed.postsLoadError();
    // This count and the one for videos come from the list models, so they are right only once the
    // lists have followed the feed state. The connection order in the constructor sees to that.
    in.postsEmpty = posts()->count() == 0;
    in.followingOnly = m_feed.followingOnly();
    in.followingLoading = m_feed.followingLoading();
    in.followingLoadError = m_feed.followingLoadError();
    in.videosLoadError = m_feed.videosLoadError();
    in.videosEmpty = videos()->count() == 0;
    const FeedContent content = decideFeedContent(in);
    QString message;
    switch (content) {
    case FeedContent::LoadError: message = in.loadError; break;
    case FeedContent::PostsError: message = in.postsLoadError; break;
    case FeedContent::PostsEmpty: message = emptyPostsMessage(); break;
    case FeedContent::FollowingError: message = in.followingLoadError; break;
    case FeedContent::VideosError: message = in.videosLoadError; break;
    case FeedContent::VideosEmpty:
        message = emptyVideosMessage(in.followingOnly, !m_feed.followingUids().isEmpty());
        break;
    default: break;
    }
    // Both values are compared because the same error state can return with another text, which
    // the screen must still be told about.
    if (content == m_content && message == m_contentMessage)
        return;
    m_content = content;
    m_contentMessage = message;
    Q_EMIT contentChanged();
}

// The composer request is taken before the user check, so it is honoured even when nobody is
// signed in. The load and the social refresh are not awaited here and may overlap.
void FeedScreenState::appear()
{
    m_visible = true;
    takeCreateRequest();
    const std::optional<User> user = currentUser();
    if (!user)
        return;
    // A load that still runs brings fresh pages anyway.
    if (!m_loading)
        runStart(Self(this), *user);
    runSocialRefresh(Self(this));
}

void FeedScreenState::disappear()
{
    m_visible = false;
}

// The arguments are taken by value because the coroutine outlives the call that started it.
// Callers check m_loading first, so two of these loads do not overlap.
QCoro::Task<> FeedScreenState::runStart(Self self, User user)
{
    self->m_loading = true;
    co_await self->m_feed.load(user);
    if (!self)
        co_return;
    // Cleared before the next call, since openPendingLink() returns at once while the flag is set.
    self->m_loading = false;
    self->openPendingLink();
}

QCoro::Task<> FeedScreenState::runSocialRefresh(Self self)
{
    co_await self->m_feed.refreshSocial();
    if (!self)
        co_return;
    // Read only after the first await, so a switch to or from the followed riders during the
    // refresh is taken into account.
    if (self->m_feed.followingOnly())
        co_await self->m_feed.refreshFollowing();
}

void FeedScreenState::retryLoad()
{
    if (const std::optional<User> user = currentUser(); user && !m_loading)
        runStart(Self(this), *user);
}

void FeedScreenState::retryFollowing()
{
    m_feed.refreshFollowing();
}

// This choice and selectFollowing() share the Shorts tab and differ only in the followingOnly
// filter. The filter is therefore set on both paths, and selectPosts() switches it off as well.
void FeedScreenState::selectForYou()
{
    setTab(FeedTab::Shorts);
    m_feed.setFollowingOnly(false);
}

void FeedScreenState::selectFollowing()
{
    setTab(FeedTab::Shorts);
    m_feed.setFollowingOnly(true);
    m_feed.refreshFollowing();
}

void FeedScreenState::selectPosts()
{
    setTab(FeedTab::Feed);
    m_feed.setFollowingOnly(false);
}

void FeedScreenState::selectCategory(const QString &rawValue)
{
    m_feed.setSelectedCategory(VehicleCategory::fromRawValue(rawValue));
}

void FeedScreenState::markActivitySeen()
{
    if (const std::optional<User> user = currentUser())
        m_feed.markActivitySeen(*user);
}

void FeedScreenState::setShowSearch(bool show)
{
    if (show == m_showSearch)
        return;
    m_showSearch = show;
    Q_EMIT showSearchChanged();
    Q_EMIT feedActiveChanged();
}

void FeedScreenState::openSearch()
{
    if (m_showSearch)
        return;
    // Each presentation starts empty; a read the last sheet started may still hand its item over.
    if (m_search)
        m_search->deleteLater();
    m_search = new FeedSearchModel(this);
    connect(m_search, &FeedSearchModel::userChosen, this, [this](const QString &uid) { setOpenUid(uid); });
    connect(m_search, &FeedSearchModel::itemChosen, this, [this](const FeedItem &item) {
        m_feed.includeSearchItem(item);
        setTab(item.isVideo() ? FeedTab::Shorts : FeedTab::Feed);
    });
    connect(m_search, &FeedSearchModel::closeRequested, this, &FeedScreenState::closeSearch);
    // Comes last because the `search` property also notifies through showSearchChanged: the new
    // model must be in place and connected when the sheet learns of it.
    setShowSearch(true);
}

// The model is cancelled but kept, so a document read that is under way can still deliver its
// item. The next openSearch() replaces it.
void FeedScreenState::closeSearch()
{
    if (m_search)
        m_search->cancelSearch();
    setShowSearch(false);
}

void FeedScreenState::openAuthor(const QString &uid)
{
    const std::optional<User> user = currentUser();
    if (user && user->uid == uid) {
        Q_EMIT ownProfileRequested();
        return;
    }
    setOpenUid(uid);
}

// Compares the router's request number with the last one handled: with 2 handled and 3 current, 3
// is recorded and opened, and a second call returns. Signed out or during a load it returns before
// recording anything, so the link remains due. Recording happens before the fetch, so a failed
// fetch is not repeated by the next call.
void FeedScreenState::openPendingLink()
{
    if (!signedIn() || m_loading)
        return;
    HandledContentLinks &handled = Platform::current().shared<HandledContentLinks>();
    const int request = ContentLinkRouter::shared().request();
    if (request <= handled.lastRequest)
        return;
    handled.lastRequest = request;
    runOpenLink(Self(this));
}

QCoro::Task<> FeedScreenState::openContentLink()
{
    return runOpenLink(Self(this));
}

QCoro::Task<> FeedScreenState::runOpenLink(Self self)
{
    if (!self->signedIn())
        co_return;
    ContentLinkRouter &router = ContentLinkRouter::shared();
    const QString kind = router.kind();
    if (kind == QStringLiteral("profile")) {
        self->setOpenUid(router.id());
        co_return;
    }
    if (kind == QStringLiteral("chat")) {
        self->setChatUid(router.id());
        co_return;
    }
    std::optional<LinkedContent> content;
    // The failure is only noted in the handler, because the screen must be tested for existence
    // before a toast can be set, whether the fetch succeeded or threw.
    bool failed = false;
    try {
        content = co_await router.fetch();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        self->m_feed.setErrorToast(featureText(QStringLiteral("Der Inhalt konnte nicht geladen werden. Prüfe deine Verbindung."),
                                               QStringLiteral("Could not load the content. Check your connection.")));
        co_return;
    }
    if (!content) {
        self->m_feed.setErrorToast(featureText(QStringLiteral("Dieser Inhalt ist nicht mehr verfügbar."),
                                               QStringLiteral("This content is no longer available.")));
        co_return;
    }
    const bool video = content->kind == LinkedContent::Kind::ShortVideo;
    const FeedItem item = video ? FeedItem::video(ShortVideo::fromDocument(content->id, content->data))
                                : FeedItem::post(Post::fromDocument(content->id, content->data));
    self->m_feed.includeSearchItem(item);
    self->setTab(video ? FeedTab::Shorts : FeedTab::Feed);
}

void FeedScreenState::takeCreateRequest()
{
    CreateRequest &create = CreateRequest::shared();
    if (!create.pending())
        return;
    // Cleared before the sheet opens. Should this emit pendingChanged, the nested call finds
    // nothing pending and returns.
    create.setPending(false);
    setShowCreate(true);
}

void FeedScreenState::onUploadState()
{
    // This refers to the feed state's own value, so each branch reads the text or the upload's
    // kind before it resets the state. Kinds other than failure and success pass without effect.
    const UploadState &state = m_feed.uploadState();
    if (state.kind == UploadState::Kind::failure) {
        m_feed.setErrorToast(QStringLiteral("Fehlgeschlagen: ") + state.text);
        m_feed.resetUploadState(QStringLiteral("idle"));
    } else if (state.kind == UploadState::Kind::success) {
        setUploadBanner(m_feed.lastUploadWasVideo() ? localizedString(QStringLiteral("upload_accepted"))
                                                    : QStringLiteral("Veröffentlicht!"));
        m_feed.resetUploadState(QStringLiteral("idle"));
    }
}

void FeedScreenState::setUploadBanner(const QString &text)
{
    if (text == m_uploadBanner)
        return;
    // Only the change from empty to a text starts the timer. If a second text arrives 1'500 ms
    // after the first, it shows for the remaining 700 ms. The timer's own call passes an empty
    // text and so starts no new timer.
    const bool appears = m_uploadBanner.isEmpty();
    m_uploadBanner = text;
    Q_EMIT uploadBannerChanged();
    // A second outcome while the banner shows takes its place but not its time.
    if (appears && !text.isEmpty())
        m_bannerTimer = Platform::current().clock().schedule(uploadBannerMs, [this] { setUploadBanner({}); });
}

// Shares the guard of retryLoad(): a pull while signed out or during a running start load does
// nothing.
void FeedScreenState::refresh()
{
    retryLoad();
}

void FeedScreenState::loadMore()
{
    m_feed.loadMore();
}

#include "moc_FeedScreenState.cpp"
