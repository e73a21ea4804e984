#pragma once

#include "FeedItemListModel.h"

#include "state/FeedViewModel.h"

#include "session/User.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the post list, a post card, a short's page and the comment sheet ask of the screen that
// shows them: the feed state whose items they show, those items as rows, the actions of one item
// and where a tapped author goes. The feed tab's screen (FeedScreenState) and a linked item's
// screen (LinkedItemScreen) each are one, over their own feed state. Main thread only.
class FeedItemActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The feed tab's screen or a linked item's screen is made instead.")
    // The feed state; null while the screen has none (a linked item's screen before it is given one).
    Q_PROPERTY(FeedViewModel *feed READ feed NOTIFY feedChanged)
    // The ranked, filtered posts and short videos of `feed` as rows; null while there is no feed.
    Q_PROPERTY(FeedItemListModel *posts READ posts NOTIFY feedChanged)
    Q_PROPERTY(FeedItemListModel *videos READ videos NOTIFY feedChanged)
    // The short-video pager may play: its screen is shown and nothing covers it.
    Q_PROPERTY(bool feedActive READ feedActive NOTIFY feedActiveChanged)
    // The rider of a pushed profile screen; empty when none. Back navigation empties it.
    Q_PROPERTY(QString openUid READ openUid WRITE setOpenUid NOTIFY openUidChanged)
    // The comment sheet's item is set.
    Q_PROPERTY(bool showsComments READ showsComments NOTIFY showsCommentsChanged)

public:
    explicit FeedItemActions(QObject *parent = nullptr);
    ~FeedItemActions() override;

    FeedViewModel *feed() const { return m_feed; }
    FeedItemListModel *posts() const { return m_posts; }
    FeedItemListModel *videos() const { return m_videos; }
    virtual bool feedActive() const = 0;
    QString openUid() const { return m_openUid; }
    void setOpenUid(const QString &uid);
    bool showsComments() const;

    // A tapped author; this screen pushes that rider's profile.
    Q_INVOKABLE virtual void openAuthor(const QString &uid);
    // An author tapped inside the comment sheet: the sheet closes first.
    Q_INVOKABLE void openCommentAuthor(const QString &uid);
    Q_INVOKABLE void closeComments();

    // The actions of a post card or a short's page, for the item with `key` ("posts/<id>").
    Q_INVOKABLE void toggleLike(const QString &key);
    Q_INVOKABLE void openComments(const QString &key);
    Q_INVOKABLE void toggleFollow(const QString &authorUid);
    Q_INVOKABLE void deleteItem(const QString &key);
    Q_INVOKABLE void toggleModeratorHidden(const QString &key);
    Q_INVOKABLE void blockAuthor(const QString &authorUid);
    Q_INVOKABLE void report(const QString &key);
    Q_INVOKABLE void setPreference(const QString &key, bool more);
    // Hands the post's share text to the share sheet; where the desktop copies it, a toast says so.
    Q_INVOKABLE void share(const QString &key);
    // Pull to refresh of the post list.
    Q_INVOKABLE virtual void refresh() = 0;
    // The list came near its end.
    Q_INVOKABLE virtual void loadMore() = 0;

Q_SIGNALS:
    void feedChanged();
    void feedActiveChanged();
    void openUidChanged();
    void showsCommentsChanged();

protected:
    // Shows the items of `feed` (which must outlive this screen, or say so by being destroyed).
    void setFeed(FeedViewModel *feed);
    // Lets go of the feed state without a signal: for a destructor whose feed state goes next.
    void releaseFeed();
    std::optional<User> currentUser() const;

private:
    std::optional<FeedItem> itemForKey(const QString &key) const;
    void dropLists();

    QPointer<FeedViewModel> m_feed;
    FeedItemListModel *m_posts = nullptr;
    FeedItemListModel *m_videos = nullptr;
    QString m_openUid;
};
