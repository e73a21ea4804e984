#pragma once

#include "core/Clock.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class AlarmPlayer;

// The loud looping alarm of an SOS countdown, one per key: "caller" for the rider's own alert, the
// incident id for an alert received as an emergency contact. Each stops by itself after at most a
// minute. Process-wide: Platform::current().shared<CountdownAudio>(); main thread only.
class CountdownAudio
{
public:
    static inline const QString callerKey = QStringLiteral("caller");
    static inline const QString soundName = QStringLiteral("quillmere-alarm");
    static inline const QString soundType = QStringLiteral("wav");
    // No alarm plays longer than this, whatever it was started for.
    static constexpr double maximumSeconds = 60;

    CountdownAudio();
    ~CountdownAudio();
    CountdownAudio(const CountdownAudio &) = delete;
    CountdownAudio &operator=(const CountdownAudio &) = delete;

    static CountdownAudio &shared();

    // Restarts the alarm under `key` for `seconds` (at most maximumSeconds). Seconds not above 0
    // only silence the key. Without the sound, the audio session or a player the key stays silent
    // and the countdown goes on without sound; isAudible() tells.
    void start(const QString &key, double seconds);
    // Silences `key`. Once no alarm plays, the audio session is deactivated so other apps' audio
    // resumes (also when this key was silent).
    void stop(const QString &key);
    // Silences every key; does nothing at all when none plays.
    void stopAll();

    bool isPlaying(const QString &key) const { return m_players.contains(key); }
    // An alarm plays under `key` and can be heard: false when the app lacks the sound, the session
    // or a player was refused, or the device turned out unable to play it.
    bool isAudible(const QString &key) const;
    QStringList keys() const;

private:
    void silence(const QString &key);
    void releaseSessionWhenSilent();

    std::map<QString, std::unique_ptr<AlarmPlayer>> m_players;
    std::map<QString, TimerHandle> m_stops;
};
