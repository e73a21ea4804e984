/*
 * Drives one movie through a platform player and keeps it going from the player's signals. A new
 * source goes through attach() to makePlayer(), which loads, seeks and applies `playing`; after
 * that the pictures, the movie's end, the answers to plays and a repeating watch decide when to
 * loop, ask again, replace the player or give up. The setters store their value before using it,
 * so a player made later starts with it too. Once an error text is set, no play, pause or seek is
 * sent until a different source arrives.
 */
#include "MoviePlayer.h"

#include "Platform.h"
#include "core/Clock.h"
#include "media/VideoPlayback.h"
#include "text/FeatureText.h"

#include <cmath>

MoviePlayer::MoviePlayer(QObject *parent) : QObject(parent) {}

MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    attach();
}

void MoviePlayer::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    if (m_player)
        m_player->setVideoSink(sink);
    Q_EMIT videoSinkChanged();
}

void MoviePlayer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
    // Each change gets the full number of asks, however many the last play used up.
    m_asksLeft = playAsksAgain;
    applyPlaying();
}

void MoviePlayer::setRate(double rate)
{
    // NaN, infinite, zero and negative rates are ignored and the old rate stays.
    if (!std::isfinite(rate) || rate <= 0 || m_rate == rate)
        return;
    m_rate = rate;
    Q_EMIT rateChanged();
    if (m_player)
        m_player->setRate(rate);
}

// Sends nothing to the player: the flag is read when a picture falls outside the range or the
// movie ends, so a movie already resting at its end stays there.
void MoviePlayer::setLooping(bool looping)
{
    if (m_looping == looping)
        return;
    m_looping = looping;
    Q_EMIT loopingChanged();
}

void MoviePlayer::setLoopStart(double seconds)
{
    if (!std::isfinite(seconds) || m_loopStart == seconds)
        return;
    m_loopStart = std::max(seconds, 0.0);
    Q_EMIT loopRangeChanged();
    restart();
}

void MoviePlayer::setLoopEnd(double seconds)
{
    if (!std::isfinite(seconds) || m_loopEnd == seconds)
        return;
    m_loopEnd = seconds;
    Q_EMIT loopRangeChanged();
    restart();
}

qint64 MoviePlayer::startMs() const
{
    return std::llround(m_loopStart * 1000.0);
}

// An end that rounds to 0 ms, such as 0.0004 s, also counts as the movie's end; 12.5 s gives
// 12500.
qint64 MoviePlayer::endMs() const
{
    return m_loopEnd > 0 ? std::llround(m_loopEnd * 1000.0) : 0;
}

void MoviePlayer::restart()
{
    if (!m_player || !m_errorText.isEmpty())
        return;
    // Set before the seek, so that pictures still coming from the old place do not count as
    // another loop.
    m_seeking = true;
    m_atEnd = false;
    m_player->seek(startMs());
    m_player->setRate(m_rate);
    // A movie that reached its end has stopped there: it needs a play again.
    if (m_playing) {
        m_asksLeft = playAsksAgain;
        askPlay();
    }
}

void MoviePlayer::attach()
{
    m_player.reset();
    m_watch.stop();
    m_positionMs = 0;
    m_durationMs = 0;
    m_loops = 0;
    m_replaced = 0;
    if (!m_errorText.isEmpty()) {
        m_errorText.clear();
        Q_EMIT errorTextChanged();
    }
    Q_EMIT positionChanged();
    Q_EMIT loopsChanged();
    Q_EMIT durationChanged();
    // No player and no watch exist after this return; the values reset above have already been
    // announced.
    if (m_source.isEmpty() || !m_source.isValid()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    makePlayer();
    m_watch = Platform::current().clock().repeat(stuckMs, [this] { watch(); });
}

void MoviePlayer::makePlayer()
{
    // These belong to the player being replaced: an old m_atEnd would send applyPlaying() into
    // restart(), and an old count would wait for answers the new player never gives. m_replaced
    // stays, since it counts for the whole source.
    m_seeking = false;
    m_atEnd = false;
    m_unanswered = 0;
    m_pictureSinceWatch = false;
    // A player left behind ends on its own thread whenever its backend lets it.
    m_player = Platform::current().videoPlayers().create();
    VideoPlayback *player = m_player.get();
    connect(player, &VideoPlayback::firstFrame, this, [this] { setLoading(false); });
    connect(player, &VideoPlayback::failed, this, &MoviePlayer::fail);
    connect(player, &VideoPlayback::positionChanged, this, &MoviePlayer::pictureAt);
    connect(player, &VideoPlayback::durationChanged, this, [this](qint64 durationMs) {
        m_durationMs = std::max<qint64>(durationMs, 0);
        Q_EMIT durationChanged();
    });
    connect(player, &VideoPlayback::endOfMedia, this, &MoviePlayer::reachedEnd);
    connect(player, &VideoPlayback::answered, this, &MoviePlayer::answered);
    player->setVideoSink(m_sink);
    player->setRate(m_rate);
    // Loading comes after the connections, so that no signal it causes is missed.
    player->load(m_source);
    if (startMs() > 0) {
        m_seeking = true;
        player->seek(startMs());
    }
    m_asksLeft = playAsksAgain;
    // `playing` outlives the player, so a replacement plays on without the screen asking again.
    applyPlaying();
}

// Looks once per `stuckMs`: a player whose last picture came just after a look is replaced almost
// 12 s later, one whose picture came just before it after about 6 s.
void MoviePlayer::watch()
{
    const bool stuck = m_playing && !m_loading && m_errorText.isEmpty() && !m_pictureSinceWatch;
    m_pictureSinceWatch = false;
    if (!stuck)
        return;
    // With two replacements allowed, the third stuck look fails the movie.
    if (m_replaced >= replacements) {
        fail();
        return;
    }
    ++m_replaced;
    makePlayer();
}

void MoviePlayer::pictureAt(qint64 positionMs)
{
    m_pictureSinceWatch = true;
    if (m_positionMs != positionMs) {
        m_positionMs = positionMs;
        Q_EMIT positionChanged();
    }
    const qint64 end = endMs();
    // For a range of 2 s to 5 s, pictures from 5000 ms on and those before 1500 ms are outside;
    // one at 1800 ms still counts as inside.
    const bool beyond = (end > 0 && positionMs >= end) || positionMs < startMs() - earlyToleranceMs;
    if (!beyond) {
        m_seeking = false;
        return;
    }
    // Pictures decoded before the last seek still arrive for a moment; one seek is enough.
    if (m_seeking || !m_playing || !m_looping)
        return;
    ++m_loops;
    Q_EMIT loopsChanged();
    restart();
}

void MoviePlayer::reachedEnd()
{
    if (m_looping && m_playing) {
        ++m_loops;
        Q_EMIT loopsChanged();
        restart();
        return;
    }
    // Clearing `playing` lets the screen set it again, and applyPlaying() then finds m_atEnd and
    // starts over.
    m_atEnd = true;
    if (m_playing) {
        m_playing = false;
        Q_EMIT playingChanged();
    }
}

void MoviePlayer::applyPlaying()
{
    if (!m_player || !m_errorText.isEmpty())
        return;
    if (!m_playing) {
        m_lastAskedPlay = false;
        // Pauses are counted too, so that the answer to an earlier play is not taken for the
        // latest state.
        ++m_unanswered;
        m_player->pause();
        return;
    }
    if (m_atEnd) {
        // Played to its end: the next play starts it over.
        restart();
        return;
    }
    askPlay();
}

void MoviePlayer::askPlay()
{
    m_lastAskedPlay = true;
    ++m_unanswered;
    m_player->play();
}

// Only the answer that brings the count to 0 is judged. If a play is answered with false, a pause
// and a play go out and the count is 2; the pause's answer leaves 1 and is skipped, the play's
// leaves 0 and decides. After three such repeats nothing more is asked.
void MoviePlayer::answered(bool running)
{
    if (m_unanswered == 0 || --m_unanswered > 0 || running || !m_lastAskedPlay || !m_playing || !m_errorText.isEmpty()
        || m_asksLeft <= 0)
        return;
    // The backend lost the play, or its pictures stand still: a pause and a play set it going.
    --m_asksLeft;
    m_unanswered += 2;
    m_player->pause();
    m_player->play();
}

void MoviePlayer::fail()
{
    setLoading(false);
    // A failed movie must not be given a new player by the next look.
    m_watch.stop();
    const QString text = localizedString(QStringLiteral("video_playback_failed"));
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void MoviePlayer::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}
