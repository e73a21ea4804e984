#pragma once

#include "CurrentLocationOnce.h"

#include "core/Clock.h"
#include "core/KeyedTask.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The state of a chat composer's location button: sends the current position once (handed to the
// chat through located(), nothing goes to the server) or starts a live share for friends
// ("shareFriendLocation" with "durationMinutes"), and while a live share it started runs and the
// button is shown, sends a fresh position after every 15 s pause. Every share ends in exactly one of
// located(), liveStarted() or failed(), and `busy` always falls back. Main thread only.
class LocationShareModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A share is being prepared (a fix, then for live sharing the server's answer).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // End of the live share this button started, milliseconds since 1970; 0 when none.
    Q_PROPERTY(double liveUntil READ liveUntil NOTIFY liveUntilChanged)
    // That live share runs now; turns false by itself at its end.
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    // The button is on screen: only then do live updates go out. Set by the button.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static constexpr qint64 updatePauseMs = 15'000;

    explicit LocationShareModel(QObject *parent = nullptr);
    ~LocationShareModel() override;

    // 0 sends the position once; 15, 60 or 240 start a live share of that many minutes.
    Q_INVOKABLE void share(int minutes);
    // The one failure text of every kind of sharing.
    static QString failureText();

    QCoro::Task<> runShare(int minutes);

    bool busy() const { return m_busy; }
    double liveUntil() const { return m_liveUntil; }
    bool live() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);

Q_SIGNALS:
    void busyChanged();
    void liveUntilChanged();
    void liveChanged();
    void shownChanged();
    // The position to send once as a message.
    void located(double latitude, double longitude);
    // A live share started; it ends at `expiresAt` (the server's, milliseconds since 1970).
    void liveStarted(double expiresAt);
    // No position could be had, or the live share could not be started.
    void failed(const QString &message);

private:
    void setBusy(bool busy);
    void setLiveUntil(double liveUntil);
    void updateLive();
    void restartUpdates();
    static QCoro::Task<> updateLoop(QPointer<LocationShareModel> self, CancellationToken token);

    bool m_busy = false;
    double m_liveUntil = 0;
    bool m_wasLive = false;
    bool m_shown = true;
    TimerHandle m_expiry;
    CurrentLocationOnce *m_fetcher = nullptr;
    KeyedTask<double, void> m_updates;
};
