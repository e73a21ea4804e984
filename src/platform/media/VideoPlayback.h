#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class QVideoSink;

// One video source being played: loading starts with load(), pictures go to the sink given with
// setVideoSink(). Nothing plays until play(). The signals arrive on the main thread; each arrives
// at most once per load(), except endOfMedia, which comes at every end of play, and answered, which
// comes once for every play() and pause(), in the order they were called.
class VideoPlayback : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts loading `url` (a web address or a local file), paused at its start.
    virtual void load(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // 1.0 is normal speed; setting a rate does not start a paused video.
    virtual void setRate(double rate) = 0;
    // Goes to the picture at `positionMs` of the movie (0 is its start); a playing video plays on.
    virtual void seek(qint64 positionMs) = 0;
    void seekToStart() { seek(0); }
    // Where the pictures go; null shows them nowhere (they are still decoded).
    virtual void setVideoSink(QVideoSink *sink) = 0;

Q_SIGNALS:
    // The first picture is ready to be shown.
    void firstFrame();
    // A picture went to the sink: where it lies in the movie.
    void positionChanged(qint64 positionMs);
    // The movie's length is known (again, after a load).
    void durationChanged(qint64 durationMs);
    // The video cannot be loaded or played.
    void failed();
    // Play reached the end; the video rests there until told otherwise.
    void endOfMedia();
    // A play() or pause() has been carried out: whether the video runs now. A backend may lose a
    // play(), or stand still while it says it plays; the answer to that play() is false.
    void answered(bool running);
};

// Makes the players of the app's video views.
class VideoPlaybackFactory
{
public:
    virtual ~VideoPlaybackFactory() = default;

    virtual std::unique_ptr<VideoPlayback> create() = 0;
    // Players are about to be made: what the first one would load on its thread may load now,
    // elsewhere. Does nothing where there is nothing to load; calling it again changes nothing.
    virtual void prepare() {}
};
