#pragma once

#include "AlarmPlayer.h"

#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Loops a sound with Qt Multimedia. Where the machine has no audio output the player stays silent:
// play() does nothing, isPlaying() stays false and isAudible() turns false, as it does when the media
// pipeline reports an error. The pipeline is set up on the first play() that finds an output, so a
// player that never sounds costs nothing. An output that goes away later is taken from the player
// (Qt's backend would crash playing into it), which goes on silently until an output is listed again.
class QtAlarmPlayer final : public AlarmPlayer
{
public:
    explicit QtAlarmPlayer(QUrl source);
    ~QtAlarmPlayer() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    bool isAudible() const override { return !m_silent; }
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }

private:
    bool ensurePlayer();
    void followOutputs();

    QUrl m_source;
    double m_volume = 1.0;
    bool m_silent = false;
    bool m_failed = false;
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

// The app's sounds are compiled in under ":/sounds/<name>.<type>".
class QtAlarmPlayerFactory final : public AlarmPlayerFactory
{
public:
    bool hasSound(const QString &name, const QString &type) const override;
    std::unique_ptr<AlarmPlayer> createPlayer(const QString &name, const QString &type) override;
};
