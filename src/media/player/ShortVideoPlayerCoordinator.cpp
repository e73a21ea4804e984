#include "ShortVideoPlayerCoordinator.h"

#include "PauseVideosNotice.h"

#include "text/FeatureText.h"

#include "Platform.h"
#include "media/VideoPlayback.h"

#include <QVideoSink>

namespace {

// Only addresses a player can open: a web address or a local file.
bool isPlayable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid()
        && (scheme == QStringLiteral("https") || scheme == QStringLiteral("http") || url.isLocalFile());
}

} // namespace

ShortVideoPlayerCoordinator::ShortVideoPlayerCoordinator(QObject *parent) : QObject(parent)
{
    m_pauseObserver = connect(&Platform::current().shared<PauseVideosNotice>(), &PauseVideosNotice::posted, this,
                              [this] {
                                  m_isActive = false;
                                  if (m_player)
                                      pause();
                              });
}

ShortVideoPlayerCoordinator::~ShortVideoPlayerCoordinator()
{
    tearDown();
}

void ShortVideoPlayerCoordinator::setUrl(const QUrl &url)
{
    if (m_torn || (m_player && url == m_currentUrl))
        return;
    attach(url);
    // A new address comes with an update of the view: the page's latest wish decides whether the
    // new video plays, also after the pause notice stopped the old one.
    update();
    Q_EMIT urlChanged();
}

void ShortVideoPlayerCoordinator::setIsActive(bool active)
{
    if (m_torn)
        return;
    const bool changed = active != m_requested;
    m_requested = active;
    update();
    if (changed)
        Q_EMIT isActiveChanged();
}

void ShortVideoPlayerCoordinator::update()
{
    if (m_torn)
        return;
    m_isActive = m_requested;
    applyActive();
}

void ShortVideoPlayerCoordinator::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    if (m_player)
        m_player->setVideoSink(sink);
    Q_EMIT videoSinkChanged();
}

void ShortVideoPlayerCoordinator::holdBegan()
{
    if (m_player && m_isActive) {
        m_player->setRate(2.0);
        m_asksLeft = playAsksAgain;
        play();
    }
}

void ShortVideoPlayerCoordinator::holdEnded()
{
    if (!m_player)
        return;
    // Back to normal speed in any case: a page that stopped being active during the hold must not
    // play at double speed the next time it plays.
    m_player->setRate(1.0);
    if (!m_isActive)
        pause();
}

void ShortVideoPlayerCoordinator::tearDown()
{
    if (m_torn)
        return;
    m_torn = true;
    m_isActive = false;
    disconnect(m_pauseObserver);
    // The player goes now, not when QML gets round to deleting this object: a page that lets go of
    // its player must have done so before the next page takes one.
    if (m_player) {
        m_player->pause();
        m_player->setVideoSink(nullptr);
        m_player->disconnect(this);
        m_player.reset();
    }
}

void ShortVideoPlayerCoordinator::attach(const QUrl &url)
{
    if (m_player) {
        m_player->pause();
        m_player->disconnect(this);
        m_player.reset();
    }
    m_currentUrl = url;
    setErrorText({});
    if (!isPlayable(url)) {
        setLoading(false);
        return;
    }
    m_player = Platform::current().videoPlayers().create();
    m_unanswered = 0;
    VideoPlayback *player = m_player.get();
    connect(player, &VideoPlayback::answered, this, &ShortVideoPlayerCoordinator::answered);
    connect(player, &VideoPlayback::firstFrame, this, [this] { setLoading(false); });
    connect(player, &VideoPlayback::failed, this, [this] {
        setLoading(false);
        setErrorText(localizedString(QStringLiteral("video_playback_failed")));
    });
    // The loop: back to the start, and on only while active.
    connect(player, &VideoPlayback::endOfMedia, this, [this, player] {
        player->seekToStart();
        if (m_isActive) {
            m_asksLeft = playAsksAgain;
            play();
        }
    });
    player->setVideoSink(m_sink);
    setLoading(true);
    player->load(url);
}

void ShortVideoPlayerCoordinator::applyActive()
{
    if (!m_player)
        return;
    if (m_isActive) {
        m_asksLeft = playAsksAgain;
        play();
    } else {
        pause();
    }
}

void ShortVideoPlayerCoordinator::play()
{
    ++m_unanswered;
    m_lastAskedPlay = true;
    m_player->play();
}

void ShortVideoPlayerCoordinator::pause()
{
    ++m_unanswered;
    m_lastAskedPlay = false;
    m_player->pause();
}

void ShortVideoPlayerCoordinator::answered(bool running)
{
    // Only the answer to the last play or pause says where the video stands now; a failed video
    // plays no more, however often it is asked.
    if (m_unanswered == 0 || --m_unanswered > 0 || running || !m_lastAskedPlay || !m_isActive || !m_errorText.isEmpty()
        || m_asksLeft == 0)
        return;
    --m_asksLeft;
    // A backend that says it plays while its pictures stand still takes no second play; a pause
    // and a play set it going, as they do when the rider taps twice.
    pause();
    play();
}

void ShortVideoPlayerCoordinator::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ShortVideoPlayerCoordinator::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

#include "moc_ShortVideoPlayerCoordinator.cpp"
