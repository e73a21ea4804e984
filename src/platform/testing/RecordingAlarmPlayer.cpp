/*
 * Makes alarm players that write what they are asked into records, and an audio session that logs
 * its calls. Factory and player share each record, so the factory can still report on a player
 * after its owner destroyed it. A request for an unknown sound, or one made while players are
 * refused, leaves no record.
 */
#include "RecordingAlarmPlayer.h"

#include <algorithm>
#include <cmath>

RecordingAlarmPlayer::RecordingAlarmPlayer(std::shared_ptr<AlarmPlayerRecord> record) : m_record(std::move(record)) {}

RecordingAlarmPlayer::~RecordingAlarmPlayer()
{
    // An owner may drop a player without calling stop(); the flags are cleared, but no "stop" is
    // added to the requests.
    m_record->playing = false;
    m_record->alive = false;
}

void RecordingAlarmPlayer::play()
{
    m_record->requests.append(QStringLiteral("play"));
    m_record->playing = true;
}

void RecordingAlarmPlayer::stop()
{
    m_record->requests.append(QStringLiteral("stop"));
    m_record->playing = false;
}

void RecordingAlarmPlayer::setVolume(double volume)
{
    // NaN is caught first because std::clamp needs a value it can order. A volume of 1.5 is kept
    // and logged as 1, and -0.2 as 0.
    m_record->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    m_record->requests.append(QStringLiteral("volume:%1").arg(m_record->volume));
}

RecordingAlarmPlayerFactory::RecordingAlarmPlayerFactory() : m_sounds{QStringLiteral("quillmere-alarm.wav")} {}

bool RecordingAlarmPlayerFactory::hasSound(const QString &name, const QString &type) const
{
    return m_sounds.contains(name + QLatin1Char('.') + type);
}

std::unique_ptr<AlarmPlayer> RecordingAlarmPlayerFactory::createPlayer(const QString &name, const QString &type)
{
    if (m_refusesPlayers || !hasSound(name, type))
        return nullptr;
    auto record = std::make_shared<AlarmPlayerRecord>();
    record->sound = name + QLatin1Char('.') + type;
    // Fixed when the player is made: a later setSilentDevice() does not reach players that already
    // exist.
    record->audible = !m_silentDevice;
    m_records.append(record);
    return std::make_unique<RecordingAlarmPlayer>(std::move(record));
}

QList<AlarmPlayerRecord> RecordingAlarmPlayerFactory::players() const
{
    QList<AlarmPlayerRecord> result;
    for (const auto &record : m_records)
        result.append(*record);
    return result;
}

int RecordingAlarmPlayerFactory::playingCount() const
{
    return static_cast<int>(std::count_if(m_records.cbegin(), m_records.cend(),
                                          [](const auto &record) { return record->alive && record->playing; }));
}

bool RecordingAudioSession::setPlaybackCategory(Mode mode, bool duckOthers)
{
    QString request = mode == Mode::Default ? QStringLiteral("category:default") : QStringLiteral("category:moviePlayback");
    if (duckOthers)
        request += QLatin1String(":duckOthers");
    m_requests.append(request);
    // A refused category is logged all the same, so the requests show the attempt.
    return !m_refusesCategory;
}

bool RecordingAudioSession::activate()
{
    m_requests.append(QStringLiteral("activate"));
    // A refusal leaves m_active as it was: a session activated earlier stays active.
    if (m_refusesActivation)
        return false;
    m_active = true;
    return true;
}

bool RecordingAudioSession::deactivate(bool notifyOthers)
{
    m_requests.append(notifyOthers ? QStringLiteral("deactivate:notifyOthers") : QStringLiteral("deactivate"));
    m_active = false;
    return true;
}
