#pragma once

// The phone's audio session, shared by all the app's sound: how it mixes with other apps' audio.
// Every call answers whether the device accepted it.
class AudioSession
{
public:
    enum class Mode { Default, MoviePlayback };

    virtual ~AudioSession() = default;

    // The playback category: the app's sound plays even with the ringer off. It interrupts other
    // apps' audio, unless `duckOthers`, which only lowers theirs while the app's sound plays.
    virtual bool setPlaybackCategory(Mode mode, bool duckOthers) = 0;
    virtual bool activate() = 0;
    // `notifyOthers` lets other apps resume the audio the session interrupted.
    virtual bool deactivate(bool notifyOthers) = 0;
};
