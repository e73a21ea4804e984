/*
 * Runs one open story: it asks whether the author is followed, then counts clock ticks as progress
 * and moves the store on when the time is up. Touches pause the count and, when they were taps,
 * page through the stories. The viewer does not change the story it shows; it changes the store's
 * selection, and the strip makes another viewer. A run number tells a late follow answer whether
 * its start still counts.
 */
#include "StoryViewerModel.h"

#include "Platform.h"
#include "core/Clock.h"
#include "text/FeatureText.h"

#include <algorithm>
#include <cmath>

namespace {

// Waits of the clock that make one story.
constexpr int ticksPerStory = int(StoryViewerModel::duration * 1000 / StoryViewerModel::tickMs);

} // namespace

StoryViewerModel::StoryViewerModel(RideStory story, QString uid, StoryStore *store,
                                   std::shared_ptr<StoryFollowGraph> graph, QObject *parent)
    : QObject(parent), m_story(std::move(story)), m_uid(std::move(uid)), m_store(store), m_graph(std::move(graph))
{
    Q_ASSERT(m_store && m_graph);
    // canReport() and canDelete() depend on the store's busy flag, so their readers must be told
    // when it changes.
    connect(store, &StoryStore::busyChanged, this, &StoryViewerModel::controlsChanged);
}

StoryViewerModel::~StoryViewerModel() = default;

void StoryViewerModel::start()
{
    stop();
    runStart(Self(this), m_run);
}

void StoryViewerModel::stop()
{
    // Makes a runStart() that still waits give up: if it began with run 1, it now finds 2 and
    // starts no clock.
    ++m_run;
    m_clock.stop();
}

bool StoryViewerModel::canReport() const
{
    return !m_story.reported && m_store && !m_store->busy();
}

bool StoryViewerModel::canDelete() const
{
    return m_store && !m_store->busy();
}

double StoryViewerModel::progress() const
{
    // The cast keeps the fraction, which integer division would lose; the bound holds the bar at
    // full.
    return std::min(double(m_ticks) / ticksPerStory, 1.0);
}

QStringList StoryViewerModel::reportReasons() const
{
    return {featureText(QStringLiteral("Spam"), QStringLiteral("Spam")),
            featureText(QStringLiteral("Unangemessener Inhalt"), QStringLiteral("Inappropriate content")),
            featureText(QStringLiteral("Belästigung"), QStringLiteral("Harassment"))};
}

void StoryViewerModel::reveal()
{
    if (m_revealed)
        return;
    // Read before the flag is set, since hiding may end with it.
    const bool wasHidden = hidden();
    m_revealed = true;
    if (wasHidden)
        Q_EMIT hiddenChanged();
}

void StoryViewerModel::toggleFollow()
{
    if (isOwn())
        return;
    const bool wasFollowing = m_following;
    // Shown at once, before the server answers; runFollow() puts the old state back if the call
    // fails.
    setFollowing(!wasFollowing);
    runFollow(Self(this), wasFollowing);
}

void StoryViewerModel::close()
{
    if (m_store)
        m_store->setSelected(std::nullopt);
}

void StoryViewerModel::touch()
{
    setPaused(true);
}

void StoryViewerModel::release(double startX, double areaWidth, double dx, double dy)
{
    setPaused(false);
    // Both distances must stay below the slop; a touch that did not move counts whatever the slop
    // is.
    const bool tap = (dx == 0 && dy == 0) || (std::abs(dx) < tapSlop && std::abs(dy) < tapSlop);
    // A hidden story shows its reveal button, not the picture that takes the taps.
    if (!tap || hidden() || !m_store)
        return;
    // The left third goes back: in an area 300 wide, a touch starting at 99 steps back and one at
    // 100 steps forward.
    m_store->advance(startX < areaWidth / 3 ? -1 : 1);
}

void StoryViewerModel::cancelTouch()
{
    setPaused(false);
}

void StoryViewerModel::deleteStory()
{
    if (m_store && isOwn() && canDelete())
        m_store->remove(m_story);
}

void StoryViewerModel::report(const QString &reason)
{
    if (m_store && !isOwn() && canReport())
        m_store->report(m_story, reason);
}

void StoryViewerModel::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    Q_EMIT followingChanged();
}

void StoryViewerModel::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
}

QCoro::Task<> StoryViewerModel::runStart(Self self, int run)
{
    self->m_ticks = 0;
    Q_EMIT self->progressChanged();
    self->setFollowing(false);
    if (!self->isOwn()) {
        // Own reference, so the graph outlives the wait even if the viewer does not.
        const std::shared_ptr<StoryFollowGraph> graph = self->m_graph;
        bool following = false;
        try {
            following = co_await graph->isFollowing(self->m_story.uid);
        } catch (...) {
            // An unanswered question counts as not following and does not keep the story from
            // starting.
            following = false;
        }
        if (!self || self->m_run != run)
            co_return;
        self->setFollowing(following);
    }
    // Started only here, so waiting for the follow answer takes nothing from the story's time.
    self->m_clock = Platform::current().clock().repeat(tickMs, [raw = self.data()] { raw->tick(); });
}

void StoryViewerModel::tick()
{
    if (!m_paused && !hidden()) {
        ++m_ticks;
        Q_EMIT progressChanged();
    }
    // Checked after every wait, paused or hidden as well.
    if (m_story.expires <= double(Platform::current().clock().nowMs())) {
        // Stopped before the selection changes, so this viewer does not tick on while it is being
        // replaced.
        stop();
        close();
        return;
    }
    // Paused and hidden ticks were not counted, so only time spent viewing leads on to the next
    // story.
    if (m_ticks >= ticksPerStory) {
        stop();
        if (m_store)
            m_store->advance(1);
    }
}

QCoro::Task<> StoryViewerModel::runFollow(Self self, bool wasFollowing)
{
    // Graph and target are copied because the viewer may close during the call; the request still
    // finishes, and only the step back needs the viewer.
    const std::shared_ptr<StoryFollowGraph> graph = self->m_graph;
    const QString target = self->m_story.uid;
    bool failed = false;
    try {
        if (wasFollowing)
            co_await graph->unfollow(target);
        else
            co_await graph->follow(target);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        self->setFollowing(wasFollowing);
}

#include "moc_StoryViewerModel.cpp"
