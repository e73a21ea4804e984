/*
 * Plays a sound in an endless loop through a media player that is built on the first play() able
 * to use one. ensurePlayer() guards that step, and followOutputs() then keeps the player on the
 * machine's current output for as long as the player exists. The volume is stored apart from the
 * output, so it can be set before there is one and is applied again to each new one.
 */
#include "QtAlarmPlayer.h"

#include "SensorsLog.h"

#include "media/AudioOutputs.h"
#include "media/MediaBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>

#include <algorithm>
#include <cmath>

namespace {

QString resourcePath(const QString &name, const QString &type)
{
    return QStringLiteral(":/sounds/%1.%2").arg(name, type);
}

} // namespace

QtAlarmPlayer::QtAlarmPlayer(QUrl source) : m_source(std::move(source)) {}

QtAlarmPlayer::~QtAlarmPlayer()
{
    if (m_player)
        m_player->stop();
}

// A false return leaves m_player empty, so the next play() checks again and can pick up an output
// that has appeared since.
bool QtAlarmPlayer::ensurePlayer()
{
    if (m_player)
        return true;
    // Qt ends the process when a player is made without a media backend: the alarm stays silent.
    if (!MediaBackend::usable()) {
        qCWarning(lcSensors) << "no media backend is installed; the alarm stays silent";
        m_silent = true;
        return false;
    }
    if (!AudioOutputs::shared().available()) {
        qCInfo(lcSensors) << "no audio output; the alarm stays silent";
        m_silent = true;
        return false;
    }
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setLoops(QMediaPlayer::Infinite);
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                     [this](QMediaPlayer::Error error, const QString &message) {
                         qCInfo(lcSensors) << "alarm sound failed:" << error << message;
                         // m_failed is not reset anywhere, so followOutputs() keeps the player
                         // marked silent after an error even when a new output arrives.
                         m_failed = m_silent = true;
                     });
    // The player is the context of this connection, so it ends with the player and followOutputs()
    // can rely on m_player being set.
    QObject::connect(&AudioOutputs::shared(), &AudioOutputs::changed, m_player.get(), [this] { followOutputs(); });
    followOutputs();
    m_player->setSource(m_source);
    return true;
}

void QtAlarmPlayer::followOutputs()
{
    const QAudioDevice device = AudioOutputs::shared().output();
    std::unique_ptr<QAudioOutput> output;
    if (!device.isNull()) {
        output = std::make_unique<QAudioOutput>(device);
        output->setVolume(float(m_volume));
    }
    // The new output (or none) first: the earlier one must outlive the player's use of it.
    m_player->setAudioOutput(output.get());
    m_output = std::move(output);
    m_silent = m_failed || !m_output;
}

void QtAlarmPlayer::play()
{
    if (!ensurePlayer())
        return;
    // Rewinds first, so a repeated play() starts the sound from its beginning.
    m_player->setPosition(0);
    m_player->play();
}

void QtAlarmPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

bool QtAlarmPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtAlarmPlayer::setVolume(double volume)
{
    // NaN would pass through std::clamp() unchanged, because comparisons with it are false, so it
    // becomes 0 first. A volume of 1.5 becomes 1.
    m_volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    if (m_output)
        m_output->setVolume(float(m_volume));
}

bool QtAlarmPlayerFactory::hasSound(const QString &name, const QString &type) const
{
    return QFile::exists(resourcePath(name, type));
}

std::unique_ptr<AlarmPlayer> QtAlarmPlayerFactory::createPlayer(const QString &name, const QString &type)
{
    if (!hasSound(name, type))
        return nullptr;
    // The resource path starts with a colon, so the prefix turns ":/sounds/a.wav" into the URL
    // "qrc:/sounds/a.wav".
    return std::make_unique<QtAlarmPlayer>(QUrl(QLatin1String("qrc") + resourcePath(name, type)));
}
