#include "QtVideoPlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>

QtVideoPlayback::QtVideoPlayback()
    : m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this))
{
    // Never muted: the sound follows the system's output like any film.
    m_player->setAudioOutput(m_audio);
    watch(&m_ownSink);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            fail();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail();
        else if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT endOfMedia();
    });
}

QtVideoPlayback::~QtVideoPlayback()
{
    disconnect(m_frames);
    m_player->stop();
}

void QtVideoPlayback::load(const QUrl &url)
{
    m_sawFrame = false;
    m_failed = false;
    m_player->setSource(url);
    // Decoding the first picture needs the pipeline running; pausing at once leaves it on that picture.
    m_player->pause();
}

void QtVideoPlayback::play()
{
    if (!m_failed)
        m_player->play();
}

void QtVideoPlayback::pause()
{
    if (!m_failed)
        m_player->pause();
}

void QtVideoPlayback::setRate(double rate)
{
    m_player->setPlaybackRate(rate);
}

void QtVideoPlayback::seekToStart()
{
    m_player->setPosition(0);
}

void QtVideoPlayback::setVideoSink(QVideoSink *sink)
{
    watch(sink ? sink : &m_ownSink);
}

void QtVideoPlayback::watch(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    disconnect(m_frames);
    m_sink = sink;
    m_player->setVideoSink(sink);
    m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        if (m_sawFrame || !frame.isValid())
            return;
        m_sawFrame = true;
        Q_EMIT firstFrame();
    });
}

void QtVideoPlayback::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    Q_EMIT failed();
}

#include "moc_QtVideoPlayback.cpp"
