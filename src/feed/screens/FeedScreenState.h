#pragma once

#include "FeedContent.h"
#include "FeedItemActions.h"
#include "FeedItemListModel.h"
#include "FeedSearchModel.h"
#include "FeedTab.h"

#include "state/FeedViewModel.h"

#include "core/Clock.h"
#include "session/User.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// How many content links the feed has acted on since the process started, so that a link is opened
// once and never again when the feed screen appears later (or is built anew after a sign-in).
// Platform::current().shared<HandledContentLinks>().
struct HandledContentLinks
{
    int lastRequest = 0;
};

// The state of the feed tab's screen: which tab and which content area show, the screen's sheets
// and pushed screens, and where the outside requests end up (shared links, the composer request,
// search results, author taps, the end of an upload). It owns the tab's feed state. Every decision
// is here, so a test drives the screen without drawing it; the QML screen only draws. Main thread.
// Its `feed`, `posts` and `videos` (FeedItemActions) are there from the start and never change.
class FeedScreenState : public FeedItemActions
{
    Q_OBJECT
    QML_ELEMENT
    // A FeedTab value; the short videos at first.
    Q_PROPERTY(int tab READ tabValue NOTIFY tabChanged)
    // A FeedContent value: what the area under the header shows.
    Q_PROPERTY(int content READ contentValue NOTIFY contentChanged)
    // The text of the empty and error states of `content`; empty for the others.
    Q_PROPERTY(QString contentMessage READ contentMessage NOTIFY contentChanged)
    // A rider is signed in (empty content, no story strip otherwise).
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY userChanged)
    // The signed-in rider's uid; empty when nobody is.
    Q_PROPERTY(QString uid READ uid NOTIFY userChanged)
    // The feed tab is the shell's selected tab.
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)
    // The search sheet shows; its model is `search`.
    Q_PROPERTY(bool showSearch READ showSearch NOTIFY showSearchChanged)
    // The model of the search sheet shown last; null before the first.
    Q_PROPERTY(FeedSearchModel *search READ search NOTIFY showSearchChanged)
    // A story of the strip is open.
    Q_PROPERTY(bool showStory READ showStory WRITE setShowStory NOTIFY feedActiveChanged)
    // The composer sheet shows; the sheet sets it back.
    Q_PROPERTY(bool showCreate READ showCreate WRITE setShowCreate NOTIFY showCreateChanged)
    // The composer's preselected category: the rider's first interest, else "E_SCOOTER".
    Q_PROPERTY(QString composerCategory READ composerCategory NOTIFY userChanged)
    // The rider of a pushed chat screen; empty when none. Back navigation empties it.
    Q_PROPERTY(QString chatUid READ chatUid WRITE setChatUid NOTIFY chatUidChanged)
    // The upload banner's text; empty while it is not shown.
    Q_PROPERTY(QString uploadBanner READ uploadBanner NOTIFY uploadBannerChanged)
    // New likes, comments and followers together; the bell shows from 1.
    Q_PROPERTY(int activityCount READ activityCount NOTIFY activityChanged)
    // The category menu's label: the chosen category's name, or the "all" entry's.
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY categoryChanged)

public:
    // How long the upload banner stays.
    static constexpr qint64 uploadBannerMs = 2'200;

    explicit FeedScreenState(QObject *parent = nullptr);
    ~FeedScreenState() override;

    FeedTab tab() const { return m_tab; }
    int tabValue() const { return int(m_tab); }
    FeedContent content() const { return m_content; }
    int contentValue() const { return int(m_content); }
    QString contentMessage() const { return m_contentMessage; }
    bool signedIn() const { return currentUser().has_value(); }
    QString uid() const;
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    // The tab is active, and no search sheet, story, composer, pushed chat or profile covers it.
    bool feedActive() const override
    {
        return m_isActive && !m_showSearch && !m_showStory && !m_showCreate && m_chatUid.isEmpty() && openUid().isEmpty();
    }
    bool showSearch() const { return m_showSearch; }
    FeedSearchModel *search() const { return m_search; }
    bool showStory() const { return m_showStory; }
    void setShowStory(bool show);
    bool showCreate() const { return m_showCreate; }
    void setShowCreate(bool show);
    QString composerCategory() const;
    QString chatUid() const { return m_chatUid; }
    void setChatUid(const QString &uid);
    QString uploadBanner() const { return m_uploadBanner; }
    int activityCount() const;
    QString categoryLabel() const;

    // The screen came on screen: it takes up a waiting composer request, reloads the feed (then
    // opens a waiting content link) and refreshes blocks and follows.
    Q_INVOKABLE void appear();
    // The screen left the screen.
    Q_INVOKABLE void disappear();
    // The start task's load runs.
    bool isStarting() const { return m_loading; }

    // The error states' retry buttons.
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void retryFollowing();

    // The header.
    Q_INVOKABLE void selectForYou();
    Q_INVOKABLE void selectFollowing();
    Q_INVOKABLE void selectPosts();
    // A category's raw value, or empty for every category.
    Q_INVOKABLE void selectCategory(const QString &rawValue);
    Q_INVOKABLE void markActivitySeen();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void closeSearch();

    // A tapped author: the rider's own name opens the own profile tab, any other rider's profile.
    void openAuthor(const QString &uid) override;
    // Acts on the content router's current link (see HandledContentLinks).
    QCoro::Task<> openContentLink();

    // Pull to refresh of the post list reloads the feed.
    void refresh() override;
    void loadMore() override;

Q_SIGNALS:
    void tabChanged();
    void contentChanged();
    void userChanged();
    void isActiveChanged();
    void showSearchChanged();
    void showCreateChanged();
    void chatUidChanged();
    void uploadBannerChanged();
    void activityChanged();
    void categoryChanged();
    // The shell should select the profile tab.
    void ownProfileRequested();

private:
    using Self = QPointer<FeedScreenState>;

    static QCoro::Task<> runStart(Self self, User user);
    static QCoro::Task<> runSocialRefresh(Self self);
    static QCoro::Task<> runOpenLink(Self self);
    void setTab(FeedTab tab);
    void setShowSearch(bool show);
    void takeCreateRequest();
    void openPendingLink();
    void onUploadState();
    void setUploadBanner(const QString &text);
    void updateContent();

    FeedViewModel m_feed;
    FeedTab m_tab = FeedTab::Shorts;
    FeedContent m_content = FeedContent::Nothing;
    QString m_contentMessage;
    bool m_isActive = false;
    bool m_visible = false;
    bool m_showSearch = false;
    QPointer<FeedSearchModel> m_search;
    bool m_showStory = false;
    bool m_showCreate = false;
    QString m_chatUid;
    QString m_uploadBanner;
    TimerHandle m_bannerTimer;
    // True while the start task's load runs: a link that arrives meanwhile waits for its end, so
    // that the load's fresh page does not replace the item the link put into the feed.
    bool m_loading = false;
};
