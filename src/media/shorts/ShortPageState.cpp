/*
 * Folds the host's flag, the page's flag and the pause into one playing state and runs the timers
 * that hang on it. The setters of those flags and tap() read playing() before they write, then
 * hand the old value to onPlayingMaybeChanged(), which signals the change and restarts the watch
 * timer only when playing() really flipped. The heart of a double tap runs on its own timers and
 * leaves playback alone.
 */
#include "ShortPageState.h"

#include "state/FeedViewModel.h"

#include "Platform.h"

ShortPageState::ShortPageState(QObject *parent) : QObject(parent) {}

ShortPageState::~ShortPageState() = default;

void ShortPageState::setFeed(FeedViewModel *feed)
{
    if (m_feed == feed)
        return;
    m_feed = feed;
    Q_EMIT feedChanged();
}

void ShortPageState::setLiked(bool liked)
{
    if (m_liked == liked)
        return;
    m_liked = liked;
    Q_EMIT likedChanged();
}

void ShortPageState::setFeedActive(bool active)
{
    if (m_feedActive == active)
        return;
    const bool wasPlaying = playing();
    m_feedActive = active;
    onPlayingMaybeChanged(wasPlaying, m_active);
}

void ShortPageState::setActive(bool active)
{
    if (m_active == active)
        return;
    const bool wasPlaying = playing();
    const bool wasActive = m_active;
    m_active = active;
    onPlayingMaybeChanged(wasPlaying, wasActive);
}

void ShortPageState::appear()
{
    // Until this is set, flag changes emit playingChanged() but neither viewed() nor a watch
    // timer, so a page that was made active earlier is counted here.
    m_onScreen = true;
    if (m_feedActive && m_active)
        Q_EMIT viewed();
    if (playing())
        restartWatch();
}

void ShortPageState::tap()
{
    if (!m_feedActive)
        return;
    const bool wasPlaying = playing();
    m_paused = !m_paused;
    // restartWatch() leaves the header alone once play has stopped, so a pause has to end the
    // quiet mode here.
    if (m_feed)
        m_feed->setFeedChromeQuiet(!m_paused);
    onPlayingMaybeChanged(wasPlaying, m_active);
    Q_EMIT pausedByTap(m_paused);
}

void ShortPageState::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    const bool wasPlaying = playing();
    m_paused = paused;
    onPlayingMaybeChanged(wasPlaying, m_active);
}

void ShortPageState::doubleTap()
{
    if (!m_liked)
        Q_EMIT likeRequested();
    ++m_heartBurst;
    // The running heart's wait ends early, and its end still hides the heart: a heart that follows
    // quickly on another fades at once (the new wait hides it again later).
    if (m_heartWaiting) {
        m_heart.stop();
        // Double taps at 0 and 400 ms: the second heart is hidden as soon as this 0 ms timer
        // fires, and the wait that ends at 1050 ms finds nothing left to hide.
        m_heartCancelled = Platform::current().clock().schedule(0, [this] { setHeartShown(false); });
    }
    setHeartShown(true);
    m_heartWaiting = true;
    m_heart = Platform::current().clock().schedule(heartMs, [this] {
        m_heartWaiting = false;
        setHeartShown(false);
    });
    // The burst count changed even if the heart was already visible and setHeartShown() stayed
    // silent.
    Q_EMIT heartChanged();
}

void ShortPageState::onPlayingMaybeChanged(bool wasPlaying, bool wasActive)
{
    Q_EMIT playingChanged();
    if (!m_onScreen)
        return;
    // Only setActive() can pass a differing wasActive, so a resume or a returning host is not
    // another view.
    if (m_active && !wasActive && m_feedActive)
        Q_EMIT viewed();
    if (playing() != wasPlaying)
        restartWatch();
}

void ShortPageState::restartWatch()
{
    // A break after 2.9 s loses the whole count: the next play starts again at 0 of 3,000 ms.
    m_watch.stop();
    if (!playing())
        return;
    setQuiet(false);
    m_watch = Platform::current().clock().schedule(watchInterestMs, [this] {
        setQuiet(true);
        Q_EMIT watched();
    });
}

void ShortPageState::setQuiet(bool quiet)
{
    if (m_feed)
        m_feed->setFeedChromeQuiet(quiet);
}

void ShortPageState::setHeartShown(bool shown)
{
    if (m_heartShown == shown)
        return;
    m_heartShown = shown;
    Q_EMIT heartChanged();
}

#include "moc_ShortPageState.cpp"
