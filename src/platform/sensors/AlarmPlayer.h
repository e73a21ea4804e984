#pragma once

#include <QString>

#include <memory>

// A player that loops one sound from its start until stopped. Destroying it stops the sound.
class AlarmPlayer
{
public:
    virtual ~AlarmPlayer() = default;

    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // False once the device turned out unable to make the sound heard: it has no audio output, or
    // playback failed.
    virtual bool isAudible() const = 0;
    // 0 (silent) to 1 (full, the default); values outside are clamped, not a number counts as 0.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
};

// Makes looping players of the sounds the app carries.
class AlarmPlayerFactory
{
public:
    virtual ~AlarmPlayerFactory() = default;

    // Whether the app carries the sound `name` of type `type`, as "quillmere-alarm" of type "wav".
    virtual bool hasSound(const QString &name, const QString &type) const = 0;
    // A player of that sound; none when the app does not carry it or the device cannot play it.
    virtual std::unique_ptr<AlarmPlayer> createPlayer(const QString &name, const QString &type) = 0;
};
