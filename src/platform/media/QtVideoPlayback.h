#pragma once

#include "VideoPlayback.h"

#include <QPointer>
#include <QVideoSink>

class QAudioOutput;
class QMediaPlayer;

// Plays through Qt Multimedia: a QMediaPlayer whose sound goes to the default output and whose
// pictures go to the given sink, or to a sink of its own while none is given (so that the first
// picture is still noticed).
class QtVideoPlayback final : public VideoPlayback
{
    Q_OBJECT

public:
    QtVideoPlayback();
    ~QtVideoPlayback() override;

    void load(const QUrl &url) override;
    void play() override;
    void pause() override;
    void setRate(double rate) override;
    void seekToStart() override;
    void setVideoSink(QVideoSink *sink) override;

private:
    void watch(QVideoSink *sink);
    void fail();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink m_ownSink;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    bool m_sawFrame = false;
    bool m_failed = false;
};

class QtVideoPlaybackFactory final : public VideoPlaybackFactory
{
public:
    std::unique_ptr<VideoPlayback> create() override { return std::make_unique<QtVideoPlayback>(); }
};
