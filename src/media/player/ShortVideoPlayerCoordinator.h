#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>

class VideoPlayback;

// What one video view plays and shows: it loads `url` into a new player of the platform, plays it
// in an endless loop while `isActive` is set and keeps it paused otherwise, says when the first
// picture is there or the video failed, plays at double speed while a finger holds the view, and
// pauses on the notice "quillmere.pauseVideos" until the next update with `isActive` set. A play
// that the player's backend answers with a video that does not run (it lost the play, or its
// pictures stand still) is asked again, a few times at most, as long as the view still wants the
// video to play.
// Main thread only; the QML view (ShortVideoPlayer) only draws it.
class ShortVideoPlayerCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The video's address; an empty or unusable one loads nothing.
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    // Play (true) or stay paused (false); every write is an update of the view.
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    // The view's picture surface; null while the view has none.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // The spinner shows: a video is loading and has no picture yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The failure text; empty while the video has not failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // How often a play that did not set the video running is asked again, after each play of the
    // view's (its update, the loop, a hold).
    static constexpr int playAsksAgain = 3;

    explicit ShortVideoPlayerCoordinator(QObject *parent = nullptr);
    ~ShortVideoPlayerCoordinator() override;

    QUrl url() const { return m_currentUrl; }
    void setUrl(const QUrl &url);
    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);
    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    // The current player; null before a usable address and after tear-down.
    VideoPlayback *player() const { return m_player.get(); }

    // Applies the latest flag again, as the view's update after a redraw does (for instance when
    // the application comes back to the foreground after the pause notice).
    Q_INVOKABLE void update();
    // A finger has held the view long enough, and let go (or the hold was cancelled).
    Q_INVOKABLE void holdBegan();
    Q_INVOKABLE void holdEnded();
    // The view goes: the player pauses and no notice reaches this coordinator any more.
    Q_INVOKABLE void tearDown();

Q_SIGNALS:
    void urlChanged();
    void isActiveChanged();
    void videoSinkChanged();
    void loadingChanged();
    void errorTextChanged();

private:
    void attach(const QUrl &url);
    void applyActive();
    // Every play and pause goes to the player through these, so that its answers can be matched.
    void play();
    void pause();
    void answered(bool running);
    void setLoading(bool loading);
    void setErrorText(const QString &text);

    std::unique_ptr<VideoPlayback> m_player;
    QUrl m_currentUrl;
    // The flag of the latest update; the pause notice and tear-down clear only m_isActive.
    bool m_requested = false;
    bool m_isActive = false;
    bool m_torn = false;
    QPointer<QVideoSink> m_sink;
    bool m_loading = false;
    QString m_errorText;
    QMetaObject::Connection m_pauseObserver;
    // Plays and pauses sent to the current player that it has not answered yet; its answer to the
    // last of them tells whether the video runs as last asked.
    int m_unanswered = 0;
    bool m_lastAskedPlay = false;
    int m_asksLeft = 0;
};
