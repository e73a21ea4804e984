#pragma once

#include "media/VideoPlayback.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

// What a fake player does by itself, a turn of the event loop after it loads an address.
enum class FakeVideoAnswer { Nothing, FirstFrame, Failure };

// A player that plays nothing: it records what it is told and emits its signals when a test says
// so. `calls` lists "load <url>", "play", "pause", "rate <r>", "seek <ms>" and "sink" in order. It
// answers every play() and pause() a turn of the event loop later, as a backend on its own thread
// does.
class FakeVideoPlayback final : public VideoPlayback
{
    Q_OBJECT

public:
    using Answers = QHash<QUrl, FakeVideoAnswer>;

    explicit FakeVideoPlayback(std::shared_ptr<const Answers> answers = {}) : m_answers(std::move(answers)) {}

    void load(const QUrl &url) override;
    void play() override;
    void pause() override;
    void setRate(double rate) override;
    void seek(qint64 positionMs) override;
    void setVideoSink(QVideoSink *sink) override;

    // The video is between play() and pause() (or its end).
    bool isPlaying() const { return m_playing; }
    double rate() const { return m_rate; }
    QUrl url() const { return m_url; }
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // The next `count` play() calls are lost, as a backend may lose them: the video stays paused,
    // and the answer says so.
    void losePlays(int count) { m_playsToLose = count; }

    void emitFirstFrame() { Q_EMIT firstFrame(); }
    void emitFailure() { Q_EMIT failed(); }
    // A picture at `positionMs` went to the sink.
    void emitPosition(qint64 positionMs) { Q_EMIT positionChanged(positionMs); }
    void emitDuration(qint64 durationMs) { Q_EMIT durationChanged(durationMs); }
    // Play reached the end: the video stops there, as a real one does.
    void emitEnd();

private:
    std::shared_ptr<const Answers> m_answers;
    void answerLater();

    QUrl m_url;
    bool m_playing = false;
    int m_playsToLose = 0;
    double m_rate = 1.0;
    QStringList m_calls;
};

// Makes fake players and keeps a look at each (null once its owner destroyed it).
class FakeVideoPlaybackFactory final : public VideoPlaybackFactory
{
public:
    std::unique_ptr<VideoPlayback> create() override;
    void prepare() override { ++m_prepared; }

    // How often players were said to be about to be made.
    int prepared() const { return m_prepared; }
    // Players that load `url` answer so from now on (the screen pictures use it).
    void answer(const QUrl &url, FakeVideoAnswer answer) { m_answers->insert(url, answer); }

    // Every player made, oldest first.
    const QList<QPointer<FakeVideoPlayback>> &created() const { return m_created; }
    // The newest player still alive, or null.
    FakeVideoPlayback *last() const;
    // The most players alive at any one moment since the last resetMostAlive(), counted as they are
    // made and destroyed, so that a moment between two looks of a test is counted too.
    int mostAlive() const { return m_alive->most; }
    void resetMostAlive() { m_alive->most = m_alive->now; }

private:
    struct Alive
    {
        int now = 0;
        int most = 0;
    };

    QList<QPointer<FakeVideoPlayback>> m_created;
    int m_prepared = 0;
    // Shared with the players, which may outlive the factory.
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    std::shared_ptr<FakeVideoPlayback::Answers> m_answers = std::make_shared<FakeVideoPlayback::Answers>();
};
