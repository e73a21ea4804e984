#pragma once

#include "state/FeedViewModel.h"

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One page of the short-video pager: whether it plays (the host is active, the page is the active
// one and the rider has not paused it by a tap), its heart bursts, the feed header's quiet mode, and
// when the page counts as viewed (it became the active page) and as watched (3 s of uninterrupted
// play), which the page hands to the feed state. Timed on the platform clock; main thread.
class ShortPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The feed state whose header the page quiets; null quiets nothing.
    Q_PROPERTY(FeedViewModel *feed READ feed WRITE setFeed NOTIFY feedChanged)
    // The rider likes the item (the pending choice first, else the stored likers).
    Q_PROPERTY(bool liked READ liked WRITE setLiked NOTIFY likedChanged)
    // The host shows the pager and nothing covers it.
    Q_PROPERTY(bool isFeedActive READ isFeedActive WRITE setFeedActive NOTIFY playingChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY playingChanged)
    // The rider paused the page by a tap; stays while the page exists. A page built again for a
    // short the rider left paused is given it back.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY playingChanged)
    // The host is active, the page is active and not paused.
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // How many double taps the page had: the identity of the current heart (none below 1).
    Q_PROPERTY(int heartBurst READ heartBurst NOTIFY heartChanged)
    // The current heart is visible.
    Q_PROPERTY(bool heartShown READ heartShown NOTIFY heartChanged)

public:
    static constexpr qint64 watchInterestMs = 3'000;
    static constexpr qint64 heartMs = 650;

    explicit ShortPageState(QObject *parent = nullptr);
    ~ShortPageState() override;

    FeedViewModel *feed() const { return m_feed; }
    void setFeed(FeedViewModel *feed);
    bool liked() const { return m_liked; }
    void setLiked(bool liked);
    bool isFeedActive() const { return m_feedActive; }
    void setFeedActive(bool active);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool playing() const { return m_feedActive && m_active && !m_paused; }
    int heartBurst() const { return m_heartBurst; }
    bool heartShown() const { return m_heartShown; }

    // The page came on screen.
    Q_INVOKABLE void appear();
    // A lone tap: pause or resume. Ignored while the host is not active: a lone tap is known only once
    // the wait for a second one has passed, and by then the page may lie under another screen or
    // in a hidden tab, where the rider could not have meant it.
    Q_INVOKABLE void tap();
    // A double tap: a like for an item not yet liked (never an unlike), and a heart in any case.
    Q_INVOKABLE void doubleTap();

Q_SIGNALS:
    void feedChanged();
    void likedChanged();
    void playingChanged();
    void heartChanged();
    // The item should be liked (the host toggles the like of an item that is not liked).
    void likeRequested();
    // The page came on screen, or became the active page, while the host is active.
    void viewed();
    // The page played for 3 s without a break.
    void watched();
    // The rider paused or resumed the page by a tap.
    void pausedByTap(bool paused);

private:
    void onPlayingMaybeChanged(bool wasPlaying, bool wasActive);
    void restartWatch();
    void setQuiet(bool quiet);
    void setHeartShown(bool shown);

    QPointer<FeedViewModel> m_feed;
    bool m_liked = false;
    bool m_feedActive = false;
    bool m_active = false;
    bool m_paused = false;
    bool m_onScreen = false;
    int m_heartBurst = 0;
    bool m_heartShown = false;
    TimerHandle m_watch;
    TimerHandle m_heart;
    bool m_heartWaiting = false;
    TimerHandle m_heartCancelled;
};
