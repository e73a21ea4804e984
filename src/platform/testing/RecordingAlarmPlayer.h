#pragma once

#include "sensors/AlarmPlayer.h"
#include "sensors/AudioSession.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

// What one recorded player was asked, kept after the player itself is gone.
struct AlarmPlayerRecord
{
    QString sound;         // "<name>.<type>"
    QStringList requests;  // in order: "play", "stop", "volume:0.5"
    bool playing = false;
    double volume = 1.0;
    bool alive = true;     // false once the player was destroyed (which silences it)
    bool audible = true;   // false on a device that cannot make a sound heard
};

// A player that only records.
class RecordingAlarmPlayer final : public AlarmPlayer
{
public:
    explicit RecordingAlarmPlayer(std::shared_ptr<AlarmPlayerRecord> record);
    ~RecordingAlarmPlayer() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override { return m_record->playing; }
    bool isAudible() const override { return m_record->audible; }
    void setVolume(double volume) override;
    double volume() const override { return m_record->volume; }

private:
    std::shared_ptr<AlarmPlayerRecord> m_record;
};

// Makes recording players and keeps their records, oldest first. Carries "quillmere-alarm.wav"
// unless told otherwise.
class RecordingAlarmPlayerFactory final : public AlarmPlayerFactory
{
public:
    RecordingAlarmPlayerFactory();

    bool hasSound(const QString &name, const QString &type) const override;
    std::unique_ptr<AlarmPlayer> createPlayer(const QString &name, const QString &type) override;

    // Test hooks: which sounds the app carries, and a device that cannot make players at all.
    void setSounds(const QSet<QString> &sounds) { m_sounds = sounds; }
    void setRefusesPlayers(bool refuses) { m_refusesPlayers = refuses; }
    // A device without audio output: players are made but none can be heard.
    void setSilentDevice(bool silent) { m_silentDevice = silent; }

    // One record per player made, in order of creation.
    QList<AlarmPlayerRecord> players() const;
    // Players alive and playing now.
    int playingCount() const;

private:
    QSet<QString> m_sounds;
    bool m_refusesPlayers = false;
    bool m_silentDevice = false;
    QList<std::shared_ptr<AlarmPlayerRecord>> m_records;
};

// An audio session that records every call as "category:<mode>[:duckOthers]", "activate" or
// "deactivate[:notifyOthers]", and can refuse the category or the activation.
class RecordingAudioSession final : public AudioSession
{
public:
    bool setPlaybackCategory(Mode mode, bool duckOthers) override;
    bool activate() override;
    bool deactivate(bool notifyOthers) override;

    bool isActive() const { return m_active; }
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    void setRefusesCategory(bool refuses) { m_refusesCategory = refuses; }
    void setRefusesActivation(bool refuses) { m_refusesActivation = refuses; }

private:
    QStringList m_requests;
    bool m_active = false;
    bool m_refusesCategory = false;
    bool m_refusesActivation = false;
};
