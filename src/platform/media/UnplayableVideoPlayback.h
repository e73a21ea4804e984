#pragma once

#include "VideoPlayback.h"

// The player where Qt has no media backend: every load fails, a turn of the event loop later, and
// every play and pause is answered as not running. It never touches Qt Multimedia's players.
class UnplayableVideoPlayback final : public VideoPlayback
{
    Q_OBJECT

public:
    using VideoPlayback::VideoPlayback;

    void load(const QUrl &url) override;
    void play() override { answerLater(); }
    void pause() override { answerLater(); }
    void setRate(double) override {}
    void seek(qint64) override {}
    void setVideoSink(QVideoSink *) override {}

private:
    void answerLater();
};
