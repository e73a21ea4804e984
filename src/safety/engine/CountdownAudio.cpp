#include "CountdownAudio.h"

#include "Platform.h"
#include "sensors/AlarmPlayer.h"
#include "sensors/AudioSession.h"

#include <QtMath>

#include <algorithm>

CountdownAudio::CountdownAudio() = default;

CountdownAudio::~CountdownAudio() = default;

CountdownAudio &CountdownAudio::shared()
{
    return Platform::current().shared<CountdownAudio>();
}

void CountdownAudio::start(const QString &key, double seconds)
{
    stop(key);
    if (!(seconds > 0)) // also NaN
        return;

    Platform &platform = Platform::current();
    AlarmPlayerFactory &factory = platform.alarmPlayers();
    if (!factory.hasSound(soundName, soundType))
        return;
    AudioSession &session = platform.audioSession();
    if (!session.setPlaybackCategory(AudioSession::Mode::Default, /*duckOthers=*/true) || !session.activate())
        return;
    std::unique_ptr<AlarmPlayer> player = factory.createPlayer(soundName, soundType);
    if (!player) {
        // The session was taken for this alarm alone: other apps must not stay ducked for nothing.
        releaseSessionWhenSilent();
        return;
    }
    player->play();
    m_players[key] = std::move(player);

    const auto stopAfterMs = qRound64(std::min(seconds, maximumSeconds) * 1000);
    // Restarting or stopping the key destroys this handle first, so a stale timer never silences a
    // newer alarm of the same key.
    m_stops[key] = platform.clock().schedule(stopAfterMs, [this, key] { stop(key); });
}

void CountdownAudio::stop(const QString &key)
{
    silence(key);
    releaseSessionWhenSilent();
}

void CountdownAudio::stopAll()
{
    if (m_players.empty())
        return;
    for (const QString &key : keys())
        silence(key);
    releaseSessionWhenSilent();
}

bool CountdownAudio::isAudible(const QString &key) const
{
    const auto found = m_players.find(key);
    return found != m_players.end() && found->second->isAudible();
}

QStringList CountdownAudio::keys() const
{
    QStringList result;
    for (const auto &entry : m_players)
        result.append(entry.first);
    return result;
}

void CountdownAudio::silence(const QString &key)
{
    if (auto found = m_stops.find(key); found != m_stops.end()) {
        // Moved out first: this may run inside that very timer's callback.
        TimerHandle timer = std::move(found->second);
        m_stops.erase(found);
        timer.stop();
    }
    if (auto found = m_players.find(key); found != m_players.end()) {
        std::unique_ptr<AlarmPlayer> player = std::move(found->second);
        m_players.erase(found);
        player->stop();
    }
}

void CountdownAudio::releaseSessionWhenSilent()
{
    if (m_players.empty())
        Platform::current().audioSession().deactivate(/*notifyOthers=*/true); // a refusal changes nothing
}
