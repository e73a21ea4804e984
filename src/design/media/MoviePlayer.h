#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>

class VideoPlayback;

// One movie on a screen (the editor's and the composer's previews, a reported video), played by a
// player of the platform. The players run the media backend on threads of their own: nothing here
// waits for a backend, whatever it does. The movie plays while `playing` is set, at `rate`, and
// loops over `loopStart`–`loopEnd` when `looping` is set; without it the movie rests at its end and
// `playing` clears. A play the backend loses, or whose pictures stand still, is asked again a few
// times while the screen still wants the movie to play. A player that shows no new picture for
// `stuckMs` while it should play (Qt 6.4's FFmpeg backend can lock up its own threads in a seek) is
// left to its thread and a new one takes the movie up at the range's start, a few times at most;
// then the movie counts as failed. Main thread only.
//
//     VideoOutput { id: output }     MoviePlayer { source: root.movie; videoSink: output.videoSink; playing: true }
class MoviePlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The movie (a local file or a web address); empty loads nothing.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // Where the pictures go; null while the screen has no picture surface.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Play (true) or pause (false).
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // The speed; 1 is normal.
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)
    // Back to `loopStart` at the end (true), or rest at the end (false).
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    // The range the movie loops over, in seconds; an end of 0 or less is the movie's end. A change
    // of either starts the range again.
    Q_PROPERTY(double loopStart READ loopStart WRITE setLoopStart NOTIFY loopRangeChanged)
    Q_PROPERTY(double loopEnd READ loopEnd WRITE setLoopEnd NOTIFY loopRangeChanged)
    // A movie is loading and shows no picture yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The failure text; empty while the movie has not failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Where the newest picture lies in the movie, in seconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    // The movie's length in seconds; 0 while it is not known.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // How often the movie went back to the start of its range since it was loaded.
    Q_PROPERTY(int loops READ loops NOTIFY loopsChanged)

public:
    // How often a play that did not set the movie running is asked again.
    static constexpr int playAsksAgain = 3;
    // A picture this far before the range's start counts as outside it (a seek lands on the
    // picture at or before the asked position).
    static constexpr qint64 earlyToleranceMs = 500;
    // How long a playing movie may show no new picture before its player is replaced.
    static constexpr qint64 stuckMs = 6000;
    // How often a movie's player is replaced before the movie counts as failed.
    static constexpr int replacements = 2;

    explicit MoviePlayer(QObject *parent = nullptr);
    ~MoviePlayer() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    double rate() const { return m_rate; }
    void setRate(double rate);
    bool looping() const { return m_looping; }
    void setLooping(bool looping);
    double loopStart() const { return m_loopStart; }
    void setLoopStart(double seconds);
    double loopEnd() const { return m_loopEnd; }
    void setLoopEnd(double seconds);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    double position() const { return double(m_positionMs) / 1000.0; }
    int loops() const { return m_loops; }
    double duration() const { return double(m_durationMs) / 1000.0; }
    // The current player; null without a source.
    VideoPlayback *player() const { return m_player.get(); }

    // Goes to the start of the range at the current rate, and plays on if the movie plays.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void sourceChanged();
    void videoSinkChanged();
    void playingChanged();
    void rateChanged();
    void loopingChanged();
    void loopRangeChanged();
    void loadingChanged();
    void errorTextChanged();
    void positionChanged();
    void loopsChanged();
    void durationChanged();

private:
    void attach();
    // A new player for the current source, at the range's start.
    void makePlayer();
    void watch();
    void pictureAt(qint64 positionMs);
    void reachedEnd();
    void applyPlaying();
    void askPlay();
    void answered(bool running);
    void fail();
    void setLoading(bool loading);
    qint64 startMs() const;
    // The range's end in ms; 0 where the movie's end is.
    qint64 endMs() const;

    std::unique_ptr<VideoPlayback> m_player;
    QUrl m_source;
    QPointer<QVideoSink> m_sink;
    bool m_playing = false;
    double m_rate = 1.0;
    bool m_looping = true;
    double m_loopStart = 0;
    double m_loopEnd = 0;
    bool m_loading = false;
    QString m_errorText;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    int m_loops = 0;
    // A seek to the range's start was sent and no picture of the range has come since: pictures
    // decoded before it are not taken for the end of the range again.
    bool m_seeking = false;
    // The movie rests at its end; the next play starts it over.
    bool m_atEnd = false;
    // Plays and pauses sent and not yet answered; the answer to the last tells whether it runs.
    int m_unanswered = 0;
    bool m_lastAskedPlay = false;
    int m_asksLeft = 0;
    // A picture came since the watch last looked; the players replaced for this source.
    bool m_pictureSinceWatch = false;
    int m_replaced = 0;
    TimerHandle m_watch;
};
