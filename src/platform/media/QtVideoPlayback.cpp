#include "QtVideoPlayback.h"

#include "AudioOutputs.h"
#include "DecoderThreads.h"
#include "HandOverSlot.h"
#include "MediaBackend.h"
#include "UnplayableVideoPlayback.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEvent>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <atomic>

namespace {

// How long the process's end waits for the threads of players that are gone, in the time the process
// could run: a player ends within a second on an idle machine.
constexpr int endWaitMs = 3000;

// The threads of players that are gone, kept until they have ended: a thread can be inside
// setSource() for as long as a silent host keeps the connection open, and the main thread must not
// wait for it. The application's end waits for them a while; one still waiting for its host then is
// left to the process's end with what it holds, which is why the list itself is never destroyed.
RetiredThreads &retiredPlayerThreads()
{
    static RetiredThreads *const threads = [] {
        qAddPostRoutine([] { retiredPlayerThreads().waitForAll(endWaitMs); });
        return new RetiredThreads;
    }();
    return *threads;
}

// A picture on its way back to the player's thread, which lets it go: the event alone holds it, and
// the thread that delivers a posted event deletes it. (A queued call's function is shared with the
// caller until the call returns, and whichever side drops it last destroys it: on a busy machine the
// player's thread often ran the call first, and the main thread let the picture go after all.)
class HandedBackFrame final : public QEvent
{
public:
    explicit HandedBackFrame(QVideoFrame frame) : QEvent(type()), m_frame(std::move(frame)) {}

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

private:
    QVideoFrame m_frame;
};

} // namespace

// The QMediaPlayer and everything it owns, on the player's own thread. Pictures reach the main
// thread through one waiting slot, so a busy main thread takes the newest picture, never a queue of
// old ones. Each load has a number, so that the signals of an earlier load are told apart.
class QtVideoPlayback::Engine final : public QObject
{
    Q_OBJECT

public:
    ~Engine() override
    {
        // The backend's threads end with the player: no picture arrives after this.
        delete m_player;
    }

    // On the engine's thread, before any other call.
    void setUp()
    {
        m_player = new QMediaPlayer(this);
        // The player has loaded Qt's media plug-in with FFmpeg; its decoders open at the first load.
        DecoderThreads::limit();
        m_ownSink = new QVideoSink(this);
        m_player->setVideoSink(m_ownSink);
        // The sink is told of pictures on the backend's rendering thread.
        connect(m_ownSink, &QVideoSink::videoFrameChanged, this, &Engine::keepFrame, Qt::DirectConnection);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError)
                Q_EMIT failed(m_generation);
        });
        connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) { Q_EMIT lengthKnown(duration, m_generation); });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia)
                Q_EMIT failed(m_generation);
            else if (status == QMediaPlayer::EndOfMedia)
                Q_EMIT ended(m_generation);
        });
    }

    void load(const QUrl &url, quint64 generation)
    {
        m_generation = generation;
        m_player->setSource(url);
        // Decoding the first picture needs the pipeline running; pausing at once leaves it on that picture.
        m_player->pause();
    }

    void play()
    {
        m_player->play();
        Q_EMIT carriedOut(m_player->playbackState() == QMediaPlayer::PlayingState);
    }

    void pause()
    {
        m_player->pause();
        Q_EMIT carriedOut(m_player->playbackState() == QMediaPlayer::PlayingState);
    }

    void refuse() { Q_EMIT carriedOut(false); }
    void stop() { m_player->stop(); }
    void setRate(double rate) { m_player->setPlaybackRate(rate); }

    // Qt 6.4's FFmpeg backend stops reading a movie once it has read it to its end, and only a change
    // from pause to play sets it reading again. A seek while it plays after that (a short clip is read
    // to its end at once; a loop whose end lies near the movie's) left the player without pictures for
    // good. So a seek while it plays is made in a pause.
    void seek(qint64 positionMs)
    {
        const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
        if (playing)
            m_player->pause();
        m_player->setPosition(positionMs);
        if (playing)
            m_player->play();
    }

    // A null device takes the output away: the video goes on without sound.
    void setAudioDevice(const QAudioDevice &device)
    {
        QAudioOutput *earlier = m_player->audioOutput();
        // Never muted: the sound follows the system's output like any film.
        m_player->setAudioOutput(device.isNull() ? nullptr : new QAudioOutput(device, this));
        delete earlier;
    }

    // Any thread: the newest picture and the load it belongs to (an invalid picture when none waits).
    std::pair<QVideoFrame, quint64> takeFrame()
    {
        std::optional<WaitingFrame> taken = m_waiting.take();
        if (!taken)
            return {};
        return {std::move(taken->frame), taken->generation};
    }

    // Any thread: a picture waits to be taken.
    bool hasFrame() const { return m_waiting.waiting(); }

Q_SIGNALS:
    void frameWaiting();
    // A play or pause is done: whether the backend says it plays now.
    void carriedOut(bool playing);
    void failed(quint64 generation);
    void lengthKnown(qint64 durationMs, quint64 generation);
    void ended(quint64 generation);

private:
    // On the backend's rendering thread. A picture the main thread did not take goes here, on this
    // thread, as the newer one takes its place.
    void keepFrame(const QVideoFrame &frame)
    {
        if (frame.isValid() && m_waiting.put({frame, m_generation}))
            Q_EMIT frameWaiting();
    }

    struct WaitingFrame
    {
        QVideoFrame frame;
        quint64 generation = 0;
    };

    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_ownSink = nullptr;
    std::atomic<quint64> m_generation = 0;
    // The picture handed over and not taken yet: the main thread waited on a lock here for as long
    // as the rendering thread that held it stood stopped (137 ms in a swipe on a busy machine).
    HandOverSlot<WaitingFrame> m_waiting;
};

QtVideoPlayback::QtVideoPlayback(Clock *clock)
    : m_clock(clock), m_thread(new RetiredThreads::Thread(QStringLiteral("video player"))), m_engine(new Engine)
{
    // Players are made and destroyed on the main thread only.
    s_mostHeld.store(std::max(s_mostHeld.load(), ++s_held));
    s_mostAlive.store(std::max(s_mostAlive.load(), ++s_alive));
    m_engine->moveToThread(m_thread);
    connect(m_engine, &Engine::frameWaiting, this, &QtVideoPlayback::takeFrame);
    connect(m_engine, &Engine::failed, this, [this](quint64 generation) {
        if (generation == m_generation)
            fail();
    });
    connect(m_engine, &Engine::lengthKnown, this, [this](qint64 duration, quint64 generation) {
        if (generation == m_generation && !m_failed)
            Q_EMIT durationChanged(duration);
    });
    connect(m_engine, &Engine::carriedOut, this, &QtVideoPlayback::carriedOut);
    connect(m_engine, &Engine::ended, this, [this](quint64 generation) {
        if (generation != m_generation || m_failed)
            return;
        // It ran to its end.
        answerStart(true);
        Q_EMIT endOfMedia();
    });
    m_thread->start();
    QMetaObject::invokeMethod(m_engine, &Engine::setUp, Qt::QueuedConnection);
    followAudioOutputs();
    connect(&AudioOutputs::shared(), &AudioOutputs::changed, this, &QtVideoPlayback::followAudioOutputs);
}

QtVideoPlayback::~QtVideoPlayback()
{
    disconnect(m_engine, nullptr, this, nullptr);
    for (QVideoFrame &frame : m_shownFrames)
        handBack(std::move(frame));
    QMetaObject::invokeMethod(m_engine, &Engine::stop, Qt::QueuedConnection);
    // Deleted on its thread as that thread ends; the player counts as alive until then.
    m_engine->deleteLater();
    retiredPlayerThreads().retire(m_thread, [] { --s_alive; });
    --s_held;
}

void QtVideoPlayback::load(const QUrl &url)
{
    ++m_generation;
    m_sawFrame = false;
    m_failed = false;
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, url, generation = m_generation] { engine->load(url, generation); },
                              Qt::QueuedConnection);
    m_deadline.stop();
    if (m_clock) {
        m_deadline = m_clock->schedule(loadTimeoutMs, [this] {
            // A picture the player's thread handed over counts, also when the main thread has not
            // taken it yet (it was held up, or the time-out came first in its queue).
            takeFrame();
            if (!m_sawFrame)
                fail();
        });
    }
}

void QtVideoPlayback::play()
{
    // A failed player carries nothing out any more, but still answers, in turn.
    QMetaObject::invokeMethod(m_engine, m_failed ? &Engine::refuse : &Engine::play, Qt::QueuedConnection);
}

void QtVideoPlayback::pause()
{
    QMetaObject::invokeMethod(m_engine, m_failed ? &Engine::refuse : &Engine::pause, Qt::QueuedConnection);
}

void QtVideoPlayback::setRate(double rate)
{
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, rate] { engine->setRate(rate); }, Qt::QueuedConnection);
}

void QtVideoPlayback::seek(qint64 positionMs)
{
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, positionMs] { engine->seek(positionMs); }, Qt::QueuedConnection);
}

bool QtVideoPlayback::pictureWaiting() const
{
    return m_engine->hasFrame();
}

void QtVideoPlayback::setVideoSink(QVideoSink *sink)
{
    m_sink = sink;
}

void QtVideoPlayback::takeFrame()
{
    auto [frame, generation] = m_engine->takeFrame();
    if (generation != m_generation || !frame.isValid() || m_failed) {
        handBack(std::move(frame));
        return;
    }
    keepShown(frame);
    if (m_sink)
        m_sink->setVideoFrame(frame);
    if (frame.startTime() >= 0)
        Q_EMIT positionChanged(frame.startTime() / 1000);
    if (m_starting) {
        // The first picture after the play may have been decoded before it (the still of a paused
        // video, the start after a seek): only a later one shows that the video runs.
        if (m_firstSinceStart < 0)
            m_firstSinceStart = frame.startTime();
        else if (frame.startTime() > m_firstSinceStart)
            answerStart(true);
    }
    if (!m_sawFrame) {
        m_sawFrame = true;
        m_deadline.stop();
        Q_EMIT firstFrame();
    }
}

void QtVideoPlayback::keepShown(const QVideoFrame &frame)
{
    m_shownFrames.append(frame);
    while (m_shownFrames.size() > shownFramesKept)
        handBack(m_shownFrames.takeFirst());
}

void QtVideoPlayback::handBack(QVideoFrame frame)
{
    if (!frame.isValid())
        return;
    // The engine ignores the event; its delivery on the engine's thread is the point.
    QCoreApplication::postEvent(m_engine, new HandedBackFrame(std::move(frame)));
}

void QtVideoPlayback::carriedOut(bool playing)
{
    // Answers go out in the order of the commands: a play still waiting to be seen running is
    // overtaken by the next command, and whoever sent both looks at the answer to the last.
    answerStart(true);
    if (!playing || m_failed) {
        Q_EMIT answered(false);
        return;
    }
    // The backend's word is not enough: a short was seen standing on its first picture while its
    // player said it played, until a pause and a play set it going. So the answer waits until the
    // pictures move, or the stall time has passed.
    m_starting = true;
    m_firstSinceStart = -1;
    if (m_clock) {
        m_stall = m_clock->schedule(stallMs, [this] {
            // Pictures handed over but not taken yet count, as at the load's time-out.
            takeFrame();
            answerStart(false);
        });
    }
}

void QtVideoPlayback::answerStart(bool running)
{
    if (!m_starting)
        return;
    m_starting = false;
    m_stall.stop();
    Q_EMIT answered(running);
}

void QtVideoPlayback::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    m_deadline.stop();
    answerStart(false);
    // A player that timed out may still be waiting for its host; whatever it gets later is dropped.
    QMetaObject::invokeMethod(m_engine, &Engine::stop, Qt::QueuedConnection);
    Q_EMIT failed();
}

void QtVideoPlayback::followAudioOutputs()
{
    const QAudioDevice output = AudioOutputs::shared().output();
    m_audio = !output.isNull();
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, output] { engine->setAudioDevice(output); },
                              Qt::QueuedConnection);
}

std::unique_ptr<VideoPlayback> QtVideoPlaybackFactory::create()
{
    // Qt picks its backend once per process: so is it looked for once.
    if (!m_usable)
        m_usable = MediaBackend::usable();
    if (!*m_usable)
        return std::make_unique<UnplayableVideoPlayback>();
    return std::make_unique<QtVideoPlayback>(m_clock);
}

void QtVideoPlaybackFactory::prepare()
{
    if (m_mediaLibraries)
        return;
    m_mediaLibraries = std::make_unique<PluginLibraryPreloader>(MediaBackend::pluginFile(MediaBackend::chooseDefault()));
    m_mediaLibraries->start();
}

#include "moc_QtVideoPlayback.cpp"
#include "QtVideoPlayback.moc"
