#pragma once

#include "SocialRepository.h"
#include "UploadState.h"

#include "activity/ActivityBaseline.h"
#include "data/records/Comment.h"
#include "data/records/FeedItem.h"
#include "data/repository/FeedCursor.h"
#include "data/repository/FeedRepository.h"
#include "likes/FeedLikes.h"
#include "ranking/FeedRanking.h"
#include "signals/InterestSignals.h"

#include "backend/database/ListenerRegistration.h"
#include "backend/database/Snapshots.h"
#include "core/Cancellation.h"
#include "session/User.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

// The state of the feed tab and of everything that shows feed items: the loaded items with their
// paging, the riders the rider blocks and follows, the comment sheet, toasts, uploads, likes,
// ranking and the activity bell. Main thread only; the feed screen owns one, and the sheet of a
// linked item makes its own.
//
// Operations never throw towards their caller (sendComment() excepted): failures land in the error
// texts and toasts below. Texts that are "none" are empty.
class FeedViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // True while load() runs.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Set only when both lists failed to load; empty otherwise.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorsChanged)
    Q_PROPERTY(QString videosLoadError READ videosLoadError NOTIFY loadErrorsChanged)
    Q_PROPERTY(QString postsLoadError READ postsLoadError NOTIFY loadErrorsChanged)
    // The failure of the followed-videos refresh; empty when none.
    Q_PROPERTY(QString followingLoadError READ followingLoadError NOTIFY followingChanged)
    Q_PROPERTY(bool followingLoading READ followingLoading NOTIFY followingChanged)
    // The followed-only switch of the short-video tab.
    Q_PROPERTY(bool followingOnly READ followingOnly WRITE setFollowingOnly NOTIFY filtersChanged)
    // The raw value of the category filter; empty for every category.
    Q_PROPERTY(QString selectedCategory READ selectedCategoryRaw WRITE setSelectedCategoryRaw NOTIFY filtersChanged)
    // Dims the feed header while a short plays.
    Q_PROPERTY(bool feedChromeQuiet READ feedChromeQuiet WRITE setFeedChromeQuiet NOTIFY feedChromeQuietChanged)
    // Information and error toasts; the screen clears them.
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)
    Q_PROPERTY(QString errorToast READ errorToast WRITE setErrorToast NOTIFY errorToastChanged)
    // "working", "failure", "idle" or "success"; the screen writes "idle" after showing an outcome.
    Q_PROPERTY(QString uploadStateKind READ uploadStateKind WRITE resetUploadState NOTIFY uploadStateChanged)
    // The stage or the failure's description; empty when idle or after a success.
    Q_PROPERTY(QString uploadStateText READ uploadStateText NOTIFY uploadStateChanged)
    Q_PROPERTY(bool lastUploadWasVideo READ lastUploadWasVideo NOTIFY uploadStateChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsChanged)
    // The rider of the last load; empty before it.
    Q_PROPERTY(QString currentUserUid READ currentUserUidText NOTIFY currentUserChanged)
    // The id of an item opened from search or a link, to scroll to; empty when none.
    Q_PROPERTY(QString searchFocusId READ searchFocusIdText WRITE setSearchFocusIdText NOTIFY searchFocusIdChanged)
    // The line beside the bell.
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY activityChanged)

public:
    static constexpr int pageSize = 30;
    static constexpr qint64 processingPollMs = 15'000;
    static constexpr int processingAttempts = 48;
    static constexpr qint64 defaultMaxVideoSeconds = 120;
    // The remote configuration value of the longest short video, in whole seconds.
    static inline const QString maxVideoSecondsKey = QStringLiteral("short_video_max_seconds");

    explicit FeedViewModel(QObject *parent = nullptr);
    ~FeedViewModel() override;

    // Loading and paging.
    QCoro::Task<> load(User user);
    QCoro::Task<> refreshSocial();
    QCoro::Task<> refreshFollowing();
    // Returns at once; the next page of each open list loads in a task.
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void onVideoViewed(const QString &videoId);
    void includeSearchItem(const FeedItem &item);

    // The ranked, filtered lists the screens show: positions into items(), which they share.
    RankedItems videos();
    RankedItems posts();

    // Item actions.
    QCoro::Task<> openComments(FeedItem item);
    // Throws the repository's failure unchanged.
    QCoro::Task<> sendComment(FeedItem item, QString text, User user, std::optional<Comment> replyTo = {},
                              std::optional<QString> stickerId = {}, std::optional<QString> clientRequestId = {});
    QCoro::Task<> reportComment(Comment comment);
    QCoro::Task<> deleteComment(Comment comment, User user);
    QCoro::Task<> toggleFollow(QString authorUid, User user);
    QCoro::Task<> blockUser(QString uid, User user);
    QCoro::Task<> deleteItem(FeedItem item, User user);
    QCoro::Task<> setModeratorHidden(FeedItem item, bool hidden, User user);
    QCoro::Task<> reportContent(FeedItem item);

    // Likes and interest signals.
    QCoro::Task<> toggleLike(FeedItem item, User user);
    Q_INVOKABLE void recordWatchInterest(const QString &videoId);
    void setPreference(const FeedItem &item, bool more);

    // Publishing. Both end in uploadState; neither throws. The movie file belongs to the upload from
    // the call on and is deleted when it ends. `draftVersion` is the version of the rider's composer
    // draft the post was made from (ComposerServices::clearPublishedDraft): a success clears that
    // draft unless it changed since; none for a post made from no draft, which clears nothing.
    QCoro::Task<> uploadVideo(QString filePath, VehicleCategory category, QString caption, User user,
                              std::optional<quint64> draftVersion = std::nullopt);
    QCoro::Task<> createPost(VehicleCategory category, PostType type, QString text,
                             std::optional<QByteArray> imageJpegData, User user,
                             std::optional<quint64> draftVersion = std::nullopt);
    qint64 maxVideoSeconds(const User &user) const;

    // The activity bell.
    void refreshActivity(const User &user);
    void markActivitySeen(const User &user);

    const QList<FeedItem> &items() const { return m_items; }
    void setItems(QList<FeedItem> items);
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    QString videosLoadError() const { return m_videosLoadError; }
    QString postsLoadError() const { return m_postsLoadError; }
    QString followingLoadError() const { return m_followingLoadError; }
    bool followingLoading() const { return m_followingLoading; }
    bool followingOnly() const { return m_followingOnly; }
    void setFollowingOnly(bool on);
    const std::optional<VehicleCategory> &selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(std::optional<VehicleCategory> category);
    QString selectedCategoryRaw() const;
    void setSelectedCategoryRaw(const QString &raw);
    bool feedChromeQuiet() const { return m_feedChromeQuiet; }
    void setFeedChromeQuiet(bool quiet);
    const QSet<QString> &blockedUids() const { return m_blockedUids; }
    const QSet<QString> &followingUids() const { return m_followingUids; }
    const ActivitySummary &activity() const { return m_activity; }
    QString activityLabel() const { return m_activity.label(); }
    QString toast() const { return m_toast; }
    void setToast(const QString &text);
    QString errorToast() const { return m_errorToast; }
    void setErrorToast(const QString &text);
    const UploadState &uploadState() const { return m_uploadState; }
    QString uploadStateKind() const;
    QString uploadStateText() const { return m_uploadState.text; }
    // Only "idle" is accepted: the screen's acknowledgement of an outcome.
    void resetUploadState(const QString &kind);
    bool lastUploadWasVideo() const { return m_lastUploadWasVideo; }
    const std::optional<FeedItem> &commentsItem() const { return m_commentsItem; }
    // Closing the comment sheet.
    void setCommentsItem(std::optional<FeedItem> item);
    const QList<Comment> &comments() const { return m_comments; }
    bool commentsLoading() const { return m_commentsLoading; }
    const std::optional<QString> &currentUserUid() const { return m_currentUserUid; }
    QString currentUserUidText() const { return m_currentUserUid.value_or(QString()); }
    UserRole currentUserRole() const { return m_currentUserRole; }
    const std::optional<QString> &searchFocusId() const { return m_searchFocusId; }
    QString searchFocusIdText() const { return m_searchFocusId.value_or(QString()); }
    void setSearchFocusIdText(const QString &id);
    // The id of the short the rider has on screen (the last one viewed) while it is loaded and
    // shown; empty otherwise. A pager made anew for this feed (its screen showed something else in between)
    // starts there.
    QString shortOnScreenId() const;
    // The rider left the short `id` paused by a tap. Kept here, with the screen's feed, so that a page
    // or a pager built again for the short finds the pause.
    bool isShortPaused(const QString &id) const { return m_pausedShortIds.contains(id); }
    void setShortPaused(const QString &id, bool paused);
    const QHash<QString, bool> &likeOverlay() const { return m_likes->overlay(); }
    FeedLikes &likes() { return *m_likes; }
    const std::optional<FeedCursor> &videoCursor() const { return m_videoCursor; }
    const std::optional<FeedCursor> &postCursor() const { return m_postCursor; }
    bool videosEnded() const { return m_videosEnded; }
    bool postsEnded() const { return m_postsEnded; }
    bool isLoadingMore() const { return m_loadingMore; }
    // The short ids whose processing is being watched.
    const QSet<QString> &processingWatches() const { return m_processingTasks; }
    // The item document paths that have a live like listener, in registration order.
    const QStringList &listenedPaths() const { return m_listenedPaths; }

Q_SIGNALS:
    void itemsChanged();
    void isLoadingChanged();
    void loadErrorsChanged();
    void followingChanged();
    void filtersChanged();
    void feedChromeQuietChanged();
    void socialChanged();
    void toastChanged();
    void errorToastChanged();
    void uploadStateChanged();
    void commentsChanged();
    void currentUserChanged();
    void searchFocusIdChanged();
    void activityChanged();
    void likeOverlayChanged();
    // The ranked lists were made anew (a load), also where the loaded items stayed the same.
    void rankedAnew();

private:
    using Self = QPointer<FeedViewModel>;

    static QCoro::Task<> runLoad(Self self, User user);
    static QCoro::Task<> runRefreshSocial(Self self);
    static QCoro::Task<> runRefreshFollowing(Self self);
    static QCoro::Task<> runLoadMore(Self self);
    static QCoro::Task<> runOpenComments(Self self, FeedItem item);
    static QCoro::Task<> runSendComment(Self self, FeedItem item, QString text, User user,
                                        std::optional<Comment> replyTo, std::optional<QString> stickerId,
                                        std::optional<QString> clientRequestId);
    static QCoro::Task<> runReportComment(Self self, Comment comment);
    static QCoro::Task<> runDeleteComment(Self self, Comment comment, User user);
    static QCoro::Task<> runToggleFollow(Self self, QString authorUid, User user);
    static QCoro::Task<> runBlockUser(Self self, QString uid, User user);
    static QCoro::Task<> runDeleteItem(Self self, FeedItem item, User user);
    static QCoro::Task<> runSetModeratorHidden(Self self, FeedItem item, bool hidden, User user);
    static QCoro::Task<> runReportContent(Self self, FeedItem item);
    static QCoro::Task<> runUploadVideo(Self self, QString filePath, VehicleCategory category, QString caption,
                                        User user, std::optional<quint64> draftVersion);
    static QCoro::Task<> runCreatePost(Self self, VehicleCategory category, PostType type, QString text,
                                       std::optional<QByteArray> imageJpegData, User user,
                                       std::optional<quint64> draftVersion);
    static QCoro::Task<> watchProcessing(Self self, QString shortId, CancellationToken lifetime);

    // The loaded short the rider has on screen (the last one viewed), if it is still loaded and shown.
    std::optional<FeedItem> shortOnScreen() const;
    // Starts the processing watch of a short unless one runs.
    void monitorProcessing(const QString &shortId);
    // A watched short is ready: it joins the feed (or replaces its item) and leaves the status list.
    void publishProcessedShort(const QString &shortId, const QList<ShortVideo> &own);
    static void markUploadFailed(const QString &shortId);
    // Puts `item` in place of the first loaded item of the same kind and id.
    void replace(const FeedItem &item);
    void bumpCommentCount(const QString &itemId, qint64 delta);
    FeedAudience audience() const;
    void reRegisterLikeListeners();
    void applyListenedCounts(const QString &path, const DocumentSnapshot &snapshot);
    void applyServerLikes(const QString &collection, const QString &contentId, const LikeResult &result);
    std::optional<FeedItem> loadedItem(const QString &collection, const QString &contentId) const;

    void setLoading(bool loading);
    void setLoadErrors(QString all, QString videos, QString posts);
    void setBlockedUids(QSet<QString> uids);
    void setFollowingUids(QSet<QString> uids);
    // A follow or block the rider changed elsewhere (a pushed profile, the story viewer).
    void applyFollowChange(const QString &riderUid, const QString &targetUid, bool following);
    void applyBlockChange(const QString &riderUid, const QString &blockedUid, bool blocked);
    void setFollowingState(bool loading, QString error);
    void setUploadState(UploadState state);
    void setLastUploadWasVideo(bool video);
    void setComments(QList<Comment> comments);
    void setCommentsLoading(bool loading);
    void setCurrentUser(const User &user);
    void setActivity(ActivitySummary activity);

    FeedRepository m_feedRepo;
    SocialRepository m_social;
    QList<FeedItem> m_items;
    bool m_isLoading = false;
    QString m_loadError;
    QString m_videosLoadError;
    QString m_postsLoadError;
    QString m_followingLoadError;
    bool m_followingLoading = false;
    bool m_followingOnly = false;
    bool m_feedChromeQuiet = false;
    std::optional<VehicleCategory> m_selectedCategory;
    QSet<QString> m_blockedUids;
    QSet<QString> m_followingUids;
    ActivitySummary m_activity;
    QString m_toast;
    QString m_errorToast;
    UploadState m_uploadState;
    bool m_lastUploadWasVideo = false;
    std::optional<FeedItem> m_commentsItem;
    QList<Comment> m_comments;
    bool m_commentsLoading = false;
    std::optional<QString> m_currentUserUid;
    UserRole m_currentUserRole = UserRole::member;
    std::optional<QString> m_searchFocusId;
    QSet<QString> m_viewedIds;
    QSet<QString> m_pausedShortIds;
    QSet<QString> m_processingTasks;
    std::optional<FeedCursor> m_videoCursor;
    std::optional<FeedCursor> m_postCursor;
    bool m_videosEnded = false;
    bool m_postsEnded = false;
    bool m_loadingMore = false;

    FeedRanking m_ranking;
    InterestSignals m_signals;
    ActivityBaseline m_activityBaseline;
    // The rider and follower count of the last computation of the bell; none before it.
    std::optional<std::pair<QString, qint64>> m_activityRider;
    FeedLikes *m_likes = nullptr;
    QStringList m_listenedPaths;
    std::vector<ListenerRegistration> m_likeListeners;
    // Wakes the processing watches' pauses when the object goes, so that their tasks end.
    CancellationSource m_lifetime;
};
