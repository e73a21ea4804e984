/*
 * Logs each player command and keeps just enough state to answer like a backend. Answers to
 * load(), play() and pause() are queued on the event loop, so a caller never gets one inside its
 * own call. The factory gives ownership of a player away, but keeps a guarded pointer to it and a
 * tally of living players.
 */
#include "FakeVideoPlayback.h"

#include <algorithm>

void FakeVideoPlayback::load(const QUrl &url)
{
    m_url = url;
    m_playing = false;
    m_calls.append(QStringLiteral("load ") + url.toString());
    // Looked up at load time in the map shared with the factory, so an answer set later affects
    // only later loads.
    const FakeVideoAnswer answer = m_answers ? m_answers->value(url, FakeVideoAnswer::Nothing) : FakeVideoAnswer::Nothing;
    if (answer == FakeVideoAnswer::FirstFrame)
        QMetaObject::invokeMethod(this, &FakeVideoPlayback::emitFirstFrame, Qt::QueuedConnection);
    else if (answer == FakeVideoAnswer::Failure)
        QMetaObject::invokeMethod(this, &FakeVideoPlayback::emitFailure, Qt::QueuedConnection);
}

void FakeVideoPlayback::play()
{
    m_calls.append(QStringLiteral("play"));
    if (m_playsToLose > 0)
        --m_playsToLose;
    else
        m_playing = true;
    answerLater();
}

void FakeVideoPlayback::pause()
{
    m_playing = false;
    m_calls.append(QStringLiteral("pause"));
    answerLater();
}

void FakeVideoPlayback::answerLater()
{
    // The state is captured now, not when the answer goes out: play() and pause() in one turn
    // yield answered(true), then answered(false).
    QMetaObject::invokeMethod(this, [this, running = m_playing] { Q_EMIT answered(running); }, Qt::QueuedConnection);
}

void FakeVideoPlayback::setRate(double rate)
{
    m_rate = rate;
    m_calls.append(QStringLiteral("rate ") + QString::number(rate));
}

void FakeVideoPlayback::seek(qint64 positionMs)
{
    m_calls.append(QStringLiteral("seek ") + QString::number(positionMs));
}

void FakeVideoPlayback::setVideoSink(QVideoSink *)
{
    m_calls.append(QStringLiteral("sink"));
}

void FakeVideoPlayback::emitEnd()
{
    m_playing = false;
    Q_EMIT endOfMedia();
}

std::unique_ptr<VideoPlayback> FakeVideoPlaybackFactory::create()
{
    auto player = std::make_unique<FakeVideoPlayback>(m_answers);
    m_created.append(player.get());
    // With one player alive and a peak of 1, a second makes both 2; destroying one lowers only the
    // count.
    m_alive->most = std::max(m_alive->most, ++m_alive->now);
    QObject::connect(player.get(), &QObject::destroyed, [alive = m_alive] { --alive->now; });
    return player;
}

FakeVideoPlayback *FakeVideoPlaybackFactory::last() const
{
    for (auto it = m_created.crbegin(); it != m_created.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

#include "moc_FakeVideoPlayback.cpp"
