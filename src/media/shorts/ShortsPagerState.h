#pragma once

#include "ShortsPaging.h"

#include "FeedItemListModel.h"
#include "state/FeedViewModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The decisions of the short-video pager: which single page is active (the one nearest to the
// middle of the screen, the first one to begin with, or the one the search focused), when to ask
// the feed for more (whenever the active page is one of the last five, however it came there),
// and when every video must pause. Everything else belongs to the pages. A test
// drives it with scroll positions; the QML pager only reports them. Main thread.
class ShortsPagerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The feed state whose search focus is followed and which is asked for more.
    Q_PROPERTY(FeedViewModel *feed READ feed WRITE setFeed NOTIFY feedChanged)
    // The pages; null shows none.
    Q_PROPERTY(FeedItemListModel *items READ items WRITE setItems NOTIFY itemsChanged)
    // The host screen is shown and uncovered.
    Q_PROPERTY(bool isFeedActive READ isFeedActive WRITE setFeedActive NOTIFY isFeedActiveChanged)
    // The application is in the foreground and has the rider's attention.
    Q_PROPERTY(bool sceneActive READ sceneActive WRITE setSceneActive NOTIFY sceneActiveChanged)
    // The id of the active page; empty until there is a page.
    Q_PROPERTY(QString activeId READ activeId NOTIFY activeIdChanged)
    // The row of the active page among `items`; -1 while there is none.
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    // The rows of the pages that hold a player (ShortsPaging::playerRows: the active page, during a
    // swipe the other page on screen, and at rest, once the active page's video shows, the page
    // after it); none
    // while `lastPlayerRow` is below `firstPlayerRow`, as while rows move around the active page
    // (which keeps its player, whatever its row: the page with `activeId` always holds one).
    Q_PROPERTY(int firstPlayerRow READ firstPlayerRow NOTIFY playerRowsChanged)
    Q_PROPERTY(int lastPlayerRow READ lastPlayerRow NOTIFY playerRowsChanged)
    // The pager is on screen (between appear() and disappear()).
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)

public:
    explicit ShortsPagerState(QObject *parent = nullptr);
    ~ShortsPagerState() override;

    FeedViewModel *feed() const { return m_feed; }
    void setFeed(FeedViewModel *feed);
    FeedItemListModel *items() const { return m_items; }
    void setItems(FeedItemListModel *items);
    bool isFeedActive() const { return m_feedActive; }
    void setFeedActive(bool active);
    bool sceneActive() const { return m_sceneActive; }
    void setSceneActive(bool active);
    QString activeId() const { return m_activeId; }
    int activeIndex() const { return m_activeIndex; }
    int firstPlayerRow() const { return m_playerRows.first; }
    int lastPlayerRow() const { return m_playerRows.last; }
    bool onScreen() const { return m_onScreen; }

    // The pager came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The pages are `pageHeight` high and the list is scrolled to `contentY`.
    Q_INVOKABLE void setScroll(double contentY, double pageHeight);
    // Whether the rider left the short `id` paused by a tap. A page far from the one on screen is
    // not built, and the pause outlives it (and this pager: the feed keeps it): a page built again
    // for the short takes it back.
    Q_INVOKABLE bool wasPaused(const QString &id) const;
    Q_INVOKABLE void rememberPause(const QString &id, bool paused);
    // The page of the short `id` shows its video's picture, or no longer does (its player went, or
    // failed): once the active page's does, the page after it makes its player ready.
    Q_INVOKABLE void reportVideoShown(const QString &id, bool shown);

Q_SIGNALS:
    void feedChanged();
    void itemsChanged();
    void isFeedActiveChanged();
    void sceneActiveChanged();
    void activeIdChanged();
    void activeIndexChanged();
    void playerRowsChanged();
    void onScreenChanged();
    // The pages should hand their players their flags again: another screen's pager told every
    // player to pause while this one is still seen and uncovered.
    void playersUpdateRequested();
    // The view should show the page at `index` without animation (a search's jump, or the active
    // page whose row changed).
    void scrollToIndexRequested(int index);
    // The active page is one of the last ones (the feed was asked for more).
    void loadMoreRequested();

private:
    QStringList ids() const;
    void setActiveId(const QString &id);
    // Asks the feed for more when the active page is one of the last few, whatever made it so.
    void askForMoreWhenNearTheEnd();
    void takeFirstItem();
    // Makes the first row active and asks the view to show it.
    void startAtTheTop();
    void chooseFromFrames();
    void keepActivePage();
    void scheduleFocus();
    void focusSearchedItem();
    void pauseVideos();
    void updateActiveIndex();
    void updatePlayerRows();
    void setPlayerRows(const ShortsPaging::PlayerRows &rows);
    void setOnScreen(bool onScreen);
    void pausedElsewhere();

    QPointer<FeedViewModel> m_feed;
    QPointer<FeedItemListModel> m_items;
    bool m_feedActive = false;
    bool m_sceneActive = true;
    bool m_onScreen = false;
    QString m_activeId;
    int m_activeIndex = -1;
    ShortsPaging::PlayerRows m_playerRows = ShortsPaging::playerRows(-1);
    // The shorts whose pages show their video's picture.
    QSet<QString> m_videosShown;
    // The active page's row changed and the view has not yet brought it back to the middle.
    bool m_placing = false;
    // A reload took the active short away; the first row takes over once the reload's rows are in.
    bool m_restarting = false;
    // This pager is posting the pause notice itself.
    bool m_pausing = false;
    double m_contentY = 0;
    double m_pageHeight = 0;
    // Counts the search-focus runs; only the newest one acts.
    int m_focusRun = 0;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_loadingConnection;
    QList<QMetaObject::Connection> m_itemConnections;
};
