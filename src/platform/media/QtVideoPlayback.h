#pragma once

#include "core/RetiredThreads.h"

#include "PluginLibraryPreloader.h"
#include "VideoPlayback.h"

#include "core/Clock.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>

#include <atomic>
#include <memory>
#include <optional>

class QVideoSink;

// Plays through Qt Multimedia. Qt's FFmpeg backend (6.4) opens a movie inside setSource(), on the
// calling thread, and waits there for the host as long as the host takes; so each player runs on a
// thread of its own, and the main thread only sends it commands and takes its pictures, which go to
// the given sink. A load that shows neither a picture nor a failure within `loadTimeoutMs` on the
// clock counts as failed. A play is answered as running once the pictures move on; when they stand
// still for `stallMs` on the clock, it is answered as not running. Sound goes to the default output
// while the device lists one, and the video plays silently while it lists none.
class QtVideoPlayback final : public VideoPlayback
{
    Q_OBJECT

public:
    static constexpr qint64 loadTimeoutMs = 15000;
    static constexpr qint64 stallMs = 3000;

    // Without a clock, a load has no time-out, and a play whose pictures stand still waits for its
    // answer until the next command.
    explicit QtVideoPlayback(Clock *clock = nullptr);
    ~QtVideoPlayback() override;

    void load(const QUrl &url) override;
    void play() override;
    void pause() override;
    void setRate(double rate) override;
    void seek(qint64 positionMs) override;
    void setVideoSink(QVideoSink *sink) override;

    // Whether the player has an audio output attached now (as far as its thread has been told).
    bool hasAudioOutput() const { return m_audio; }
    // Whether the player's thread has handed over a picture that the main thread has not taken yet.
    bool pictureWaiting() const;

    // How many of these players the screens hold now: each holds a thread, a decoder and a
    // connection to its host, so the screens must keep this small whatever they show.
    static int held() { return s_held.load(); }
    // How many are in the process now: those held, and those destroyed whose thread is still tearing
    // their decoder down (their memory and threads are not given back before that).
    static int alive() { return s_alive.load(); }
    // The most held, and the most alive, at any one moment since the last resetMost(): a moment
    // between two looks counts too.
    static int mostHeld() { return s_mostHeld.load(); }
    static int mostAlive() { return s_mostAlive.load(); }
    static void resetMost()
    {
        s_mostHeld.store(s_held.load());
        s_mostAlive.store(s_alive.load());
    }

private:
    class Engine;

    // Changed on the main thread only.
    static inline std::atomic<int> s_held = 0;
    static inline std::atomic<int> s_alive = 0;
    static inline std::atomic<int> s_mostHeld = 0;
    static inline std::atomic<int> s_mostAlive = 0;

    void takeFrame();
    // A decoded picture's memory goes back to its decoder's pool, under a lock the decoder's threads
    // take for every picture they decode: dropped on the main thread, a picture made it wait for a
    // decoder thread that a busy machine had stopped holding that lock (100-140 ms while swiping).
    // So the main thread keeps the pictures it showed last (the sink's and the one the scene may
    // still draw) and hands older ones back to the engine's thread, which lets them go.
    void keepShown(const QVideoFrame &frame);
    void handBack(QVideoFrame frame);
    void carriedOut(bool playing);
    // Answers the play that waits for its pictures to move, if one does.
    void answerStart(bool running);
    void fail();
    void followAudioOutputs();

    Clock *m_clock;
    RetiredThreads::Thread *m_thread;
    // Lives on m_thread; reached only through queued calls and its signals.
    Engine *m_engine;
    QPointer<QVideoSink> m_sink;
    static constexpr qsizetype shownFramesKept = 2;
    QList<QVideoFrame> m_shownFrames;
    TimerHandle m_deadline;
    TimerHandle m_stall;
    // A play the backend carried out waits for its pictures to move; the start time of the first
    // picture since (-1 before it).
    bool m_starting = false;
    qint64 m_firstSinceStart = -1;
    quint64 m_generation = 0;
    bool m_sawFrame = false;
    bool m_failed = false;
    bool m_audio = false;
};

class QtVideoPlaybackFactory final : public VideoPlaybackFactory
{
public:
    explicit QtVideoPlaybackFactory(Clock *clock = nullptr) : m_clock(clock) {}

    // Where Qt has no media backend to play with, the players fail every load.
    std::unique_ptr<VideoPlayback> create() override;
    // The libraries of Qt's media plug-in load on a thread of their own.
    void prepare() override;

private:
    Clock *m_clock;
    std::optional<bool> m_usable;
    std::unique_ptr<PluginLibraryPreloader> m_mediaLibraries;
};
