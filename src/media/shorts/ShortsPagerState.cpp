#include "ShortsPagerState.h"

#include "ShortsPaging.h"

#include "player/PauseVideosNotice.h"

#include "FeedItemListModel.h"
#include "state/FeedViewModel.h"

#include "Platform.h"

#include <QMetaObject>
#include <QScopedValueRollback>

ShortsPagerState::ShortsPagerState(QObject *parent) : QObject(parent)
{
    connect(&Platform::current().shared<PauseVideosNotice>(), &PauseVideosNotice::posted, this,
            &ShortsPagerState::pausedElsewhere);
}

ShortsPagerState::~ShortsPagerState() = default;

void ShortsPagerState::setFeed(FeedViewModel *feed)
{
    if (m_feed == feed)
        return;
    disconnect(m_focusConnection);
    disconnect(m_loadingConnection);
    m_feed = feed;
    if (feed) {
        m_focusConnection = connect(feed, &FeedViewModel::searchFocusIdChanged, this, &ShortsPagerState::scheduleFocus);
        // The feed drops a request while it loads its first page, and a reload puts the short being
        // watched wherever its new order says (last, when the rider has seen it): once it is done,
        // the rows ahead of the rider may be too few.
        m_loadingConnection = connect(feed, &FeedViewModel::isLoadingChanged, this, [this] {
            if (m_feed && !m_feed->isLoading())
                askForMoreWhenNearTheEnd();
        });
    }
    Q_EMIT feedChanged();
    if (m_onScreen)
        scheduleFocus();
}

void ShortsPagerState::setItems(FeedItemListModel *items)
{
    if (m_items == items)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
    m_items = items;
    if (items) {
        m_itemConnections.append(connect(items, &FeedItemListModel::countChanged, this, [this] {
            const QString before = m_activeId;
            takeFirstItem();
            updateActiveIndex();
            // Rows after the active page came or went: fewer may lie ahead now. (A new active page
            // has asked already.)
            if (m_activeId == before)
                askForMoreWhenNearTheEnd();
        }));
        // Rows that come, go or move (a new page, a block, a reload's new order) leave the rider on
        // the short being watched.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_itemConnections.append(connect(items, signal, this, &ShortsPagerState::keepActivePage));
        m_itemConnections.append(connect(items, &QAbstractItemModel::rowsMoved, this, &ShortsPagerState::keepActivePage));
    }
    Q_EMIT itemsChanged();
    if (m_onScreen)
        takeFirstItem();
    updateActiveIndex();
}

void ShortsPagerState::setFeedActive(bool active)
{
    if (m_feedActive == active)
        return;
    m_feedActive = active;
    Q_EMIT isFeedActiveChanged();
    if (!active)
        pauseVideos();
}

void ShortsPagerState::setSceneActive(bool active)
{
    if (m_sceneActive == active)
        return;
    m_sceneActive = active;
    Q_EMIT sceneActiveChanged();
    if (!active)
        pauseVideos();
}

void ShortsPagerState::appear()
{
    setOnScreen(true);
    takeFirstItem();
    scheduleFocus();
}

void ShortsPagerState::disappear()
{
    if (!m_onScreen)
        return;
    setOnScreen(false);
    ++m_focusRun;
    pauseVideos();
}

void ShortsPagerState::setScroll(double contentY, double pageHeight)
{
    m_pageHeight = pageHeight;
    // Until the view has brought the active page back to the middle, what it reports lies where
    // the rows were before.
    if (m_placing)
        return;
    m_contentY = contentY;
    chooseFromFrames();
    updatePlayerRows();
}

QStringList ShortsPagerState::ids() const
{
    QStringList ids;
    if (!m_items)
        return ids;
    for (const FeedItem &item : m_items->items())
        ids.append(item.id());
    return ids;
}

void ShortsPagerState::setActiveId(const QString &id)
{
    if (m_activeId == id)
        return;
    m_activeId = id;
    Q_EMIT activeIdChanged();
    updateActiveIndex();
    askForMoreWhenNearTheEnd();
}

void ShortsPagerState::askForMoreWhenNearTheEnd()
{
    if (!ShortsPaging::asksForMore(m_activeIndex, m_items ? m_items->count() : 0))
        return;
    if (m_feed)
        m_feed->loadMore();
    Q_EMIT loadMoreRequested();
}

void ShortsPagerState::takeFirstItem()
{
    if (!m_activeId.isEmpty() || m_restarting || !m_items || m_items->count() == 0)
        return;
    // A pager made anew for a feed the rider was watching (its screen showed a loading or an empty
    // state in between) starts on the short the rider had on screen, not on the first.
    const QString onScreen = m_feed ? m_feed->shortOnScreenId() : QString();
    const int kept = onScreen.isEmpty() ? -1 : m_items->indexOfId(onScreen);
    if (kept <= 0) {
        setActiveId(ids().constFirst());
        return;
    }
    if (m_pageHeight > 0)
        m_contentY = kept * m_pageHeight;
    Q_EMIT scrollToIndexRequested(kept);
    setActiveId(onScreen);
}

void ShortsPagerState::keepActivePage()
{
    const int before = m_activeIndex;
    updateActiveIndex();
    if (m_restarting)
        return;
    if (m_activeIndex < 0) {
        if (!m_activeId.isEmpty() && m_feed && m_feed->isLoading()) {
            // A reload no longer holds the short (deleted or hidden meanwhile): the rider starts at
            // the top of the new order, where every short lies ahead, once all of its row changes
            // are in. Until then no page is active and the view's scroll is not read, so that no
            // page on the way plays or counts as seen.
            m_restarting = true;
            m_placing = true;
            m_activeId.clear();
            Q_EMIT activeIdChanged();
            updatePlayerRows();
            QMetaObject::invokeMethod(this, &ShortsPagerState::startAtTheTop, Qt::QueuedConnection);
            return;
        }
        // The active short went (its author was blocked, say): the page now nearest to the middle
        // takes over.
        chooseFromFrames();
        return;
    }
    // Rows after it (a new page) leave it where it is, also in the middle of a swipe.
    if (m_activeIndex == before)
        return;
    if (m_pageHeight > 0)
        m_contentY = m_activeIndex * m_pageHeight;
    if (m_placing)
        return;
    // Rows before it came, went or moved: the active short stays active, with its player and its
    // pause, and the view brings it back to the middle once every row change of this turn has
    // reached the view too (a reload's new order comes as many moves). Meanwhile only the active
    // page holds a player: its neighbours are still changing.
    m_placing = true;
    updatePlayerRows();
    QMetaObject::invokeMethod(this, [this] {
        m_placing = false;
        updatePlayerRows();
        if (m_activeIndex >= 0)
            Q_EMIT scrollToIndexRequested(m_activeIndex);
        // However the short came to its row (a reload ranks a seen one last), the rider swipes on
        // from there.
        askForMoreWhenNearTheEnd();
    }, Qt::QueuedConnection);
}

void ShortsPagerState::startAtTheTop()
{
    m_restarting = false;
    m_placing = false;
    if (!m_onScreen || !m_items || m_items->count() == 0) {
        updatePlayerRows();
        return;
    }
    m_contentY = 0;
    Q_EMIT scrollToIndexRequested(0);
    setActiveId(ids().constFirst());
    updatePlayerRows();
}

void ShortsPagerState::chooseFromFrames()
{
    if (!m_onScreen || m_restarting)
        return;
    const std::optional<QString> nearest =
        ShortsPaging::nearestToMiddle(ShortsPaging::builtFrames(ids(), m_contentY, m_pageHeight), m_pageHeight);
    if (nearest)
        setActiveId(*nearest);
}

void ShortsPagerState::scheduleFocus()
{
    if (!m_onScreen)
        return;
    // Yields once to the event loop, so that pages added together with the focus exist before the
    // jump; a newer change replaces the waiting run.
    const int run = ++m_focusRun;
    QMetaObject::invokeMethod(this, [this, run] {
        if (run == m_focusRun)
            focusSearchedItem();
    }, Qt::QueuedConnection);
}

void ShortsPagerState::focusSearchedItem()
{
    if (!m_feed)
        return;
    const QString id = m_feed->searchFocusIdText();
    if (id.isEmpty())
        return;
    const int index = m_items ? m_items->indexOfId(id) : -1;
    // A focus on an item the pager does not hold (hidden, blocked, filtered out) is dropped: the
    // active page keeps playing instead of none.
    if (index >= 0) {
        Q_EMIT scrollToIndexRequested(index);
        if (m_pageHeight > 0)
            m_contentY = index * m_pageHeight;
        setActiveId(id);
    }
    m_feed->setSearchFocusIdText(QString());
}

void ShortsPagerState::pauseVideos()
{
    const QScopedValueRollback pausing(m_pausing, true);
    Platform::current().shared<PauseVideosNotice>().post();
}

void ShortsPagerState::pausedElsewhere()
{
    if (m_pausing)
        return;
    // Another pager stopped being seen (a screen over this one went away, or another tab's pager
    // was hidden while this one came up, in either order). The notice paused this pager's players
    // too; once the event that sent it has run its course, the active page plays again if nothing
    // covers this pager by then.
    QMetaObject::invokeMethod(this, [this] {
        if (m_onScreen && m_feedActive && m_sceneActive)
            Q_EMIT playersUpdateRequested();
    }, Qt::QueuedConnection);
}

void ShortsPagerState::updateActiveIndex()
{
    const int index = m_items && !m_activeId.isEmpty() ? m_items->indexOfId(m_activeId) : -1;
    if (index == m_activeIndex)
        return;
    m_activeIndex = index;
    Q_EMIT activeIndexChanged();
    updatePlayerRows();
}

void ShortsPagerState::updatePlayerRows()
{
    const ShortsPaging::PlayerRows next = m_placing
        ? ShortsPaging::PlayerRows{}
        : ShortsPaging::playerRows(m_activeIndex, m_contentY, m_pageHeight, m_items ? m_items->count() : 0,
                                   m_videosShown.contains(m_activeId));
    // The pages that lose their player let go of it before a new neighbour takes one: each player
    // holds a thread, a decoder and a connection, and never more than two may exist at once.
    setPlayerRows(m_playerRows.intersected(next));
    setPlayerRows(next);
}

void ShortsPagerState::setPlayerRows(const ShortsPaging::PlayerRows &rows)
{
    if (rows == m_playerRows)
        return;
    m_playerRows = rows;
    Q_EMIT playerRowsChanged();
}

void ShortsPagerState::reportVideoShown(const QString &id, bool shown)
{
    if (shown == m_videosShown.contains(id))
        return;
    if (shown)
        m_videosShown.insert(id);
    else
        m_videosShown.remove(id);
    // Only the active page's picture moves the rows, and a page reports it while the rows are being
    // handed out (a page that lets go of its player no longer shows its picture): the rows follow
    // once that has run its course.
    if (id == m_activeId)
        QMetaObject::invokeMethod(this, &ShortsPagerState::updatePlayerRows, Qt::QueuedConnection);
}

void ShortsPagerState::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
}

bool ShortsPagerState::wasPaused(const QString &id) const
{
    return m_feed && m_feed->isShortPaused(id);
}

void ShortsPagerState::rememberPause(const QString &id, bool paused)
{
    if (m_feed)
        m_feed->setShortPaused(id, paused);
}

#include "moc_ShortsPagerState.cpp"
