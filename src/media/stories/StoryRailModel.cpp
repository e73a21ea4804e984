/*
 * Ties the strip's parts together by signals. A timer asks the store for a reload, the store's
 * storiesChanged refills the tiles, and its selectedChanged makes or drops the viewer. Opening,
 * paging and closing therefore go through the store's selection, and the viewer is replaced in one
 * place.
 */
#include "StoryRailModel.h"

#include "Platform.h"
#include "core/Clock.h"

StoryRailModel::StoryRailModel(QObject *parent)
    : QObject(parent), m_store(new StoryStore(this)), m_tiles(new StoryListModel(this)),
      m_graph(StoryFollowGraph::social())
{
    connect(m_store, &StoryStore::storiesChanged, this, &StoryRailModel::showLiveStories);
    connect(m_store, &StoryStore::selectedChanged, this, &StoryRailModel::onSelected);
}

StoryRailModel::~StoryRailModel()
{
    stopReloads();
}

void StoryRailModel::setUid(const QString &uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    Q_EMIT uidChanged();
    // Off screen the new uid just waits; appear() starts the reloads with it.
    if (m_onScreen)
        startReloads();
}

void StoryRailModel::setFollowGraph(std::shared_ptr<StoryFollowGraph> graph)
{
    m_graph = std::move(graph);
}

void StoryRailModel::appear()
{
    m_onScreen = true;
    startReloads();
}

void StoryRailModel::disappear()
{
    m_onScreen = false;
    stopReloads();
    setShowing(false);
}

void StoryRailModel::open(const QString &storyId)
{
    for (const RideStory &story : m_tiles->stories()) {
        if (story.id == storyId) {
            m_store->setSelected(story);
            return;
        }
    }
}

void StoryRailModel::dismissViewer()
{
    m_store->setSelected(std::nullopt);
    // Needed when nothing was selected any more: setSelected then returns early and onSelected
    // does not run.
    setShowing(false);
}

void StoryRailModel::publish(const QUrl &picked)
{
    m_store->publish(picked);
}

void StoryRailModel::startReloads()
{
    // Ends the previous timer and cancels its token, so a restart leaves no second round of
    // reloads.
    stopReloads();
    // Another rider's strip starts empty, with nothing open, before its first answer.
    m_store->setStories({});
    m_store->setSelected(std::nullopt);
    if (m_uid.isEmpty())
        return;
    // The old source stays cancelled, so new reloads need a fresh one.
    m_reloads = CancellationSource();
    reload();
    m_reloadTimer = Platform::current().clock().repeat(reloadIntervalMs, [this] { reload(); });
}

void StoryRailModel::stopReloads()
{
    m_reloads.cancel();
    m_reloadTimer.stop();
}

void StoryRailModel::reload()
{
    runReload(Self(this), m_reloads.token());
}

QCoro::Task<> StoryRailModel::runReload(Self self, CancellationToken token)
{
    co_await self->m_store->refresh(token);
    // `self` comes first: the strip may have gone during the wait.
    if (!self || token.isCancelled())
        co_return;
    // Stories that expired since the last answer leave the strip now, listed or not.
    self->showLiveStories();
}

void StoryRailModel::showLiveStories()
{
    m_tiles->show(m_store->liveStories());
}

void StoryRailModel::onSelected()
{
    const std::optional<RideStory> &selected = m_store->selected();
    setShowing(selected.has_value());
    // The selection compares whole stories, so a changed copy with the same id can arrive here;
    // the running viewer and its progress are kept.
    if (m_viewer && selected && m_viewer->storyId() == selected->id)
        return;
    StoryViewerModel *old = m_viewer;
    m_viewer = selected ? new StoryViewerModel(*selected, m_uid, m_store, m_graph, this) : nullptr;
    Q_EMIT viewerChanged();
    if (old) {
        old->stop();
        // Deleted later because the old viewer may still be on the call stack: its tick() calls
        // advance(), which changes the selection and leads here.
        old->deleteLater();
    }
    if (m_viewer)
        m_viewer->start();
}

void StoryRailModel::setShowing(bool showing)
{
    if (showing == m_isShowing)
        return;
    m_isShowing = showing;
    Q_EMIT isShowingChanged();
}

#include "moc_StoryRailModel.cpp"
