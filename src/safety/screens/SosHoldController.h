#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The SOS button's press: held for 3 s it triggers while the finger is still down; released within
// 0.4 s it is a tap that asks for confirmation; anything between is dropped. Progress is sampled on
// the platform clock every 16 ms from the press time, so a late step never shows a wrong ring.
// Main thread only.
class SosHoldController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The button reacts to presses; a disabled one only empties its ring on release.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // Part of the hold done, 0 to 1; 0 at rest.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // "3 s", "2 s", "1 s" during a hold; "Halten" / "Hold" at rest.
    Q_PROPERTY(QString label READ label NOTIFY progressChanged)

public:
    static constexpr qint64 holdMs = 3000;
    static constexpr qint64 tapMs = 400;
    static constexpr qint64 stepMs = 16;

    explicit SosHoldController(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double progress() const { return m_progress; }
    QString label() const;

    // A finger touched or moved on the button.
    Q_INVOKABLE void press();
    // The finger left the button.
    Q_INVOKABLE void release();
    // The accessibility default action: a tap, when enabled.
    Q_INVOKABLE void activate();

Q_SIGNALS:
    void enabledChanged();
    void progressChanged();
    // The hold reached 3 s.
    void triggered();
    // A short tap: confirm before starting.
    void tapped();

private:
    void step();
    void setProgress(double progress);

    bool m_enabled = false;
    double m_progress = 0;
    std::optional<qint64> m_pressStartMs; // uptime; none while no press is under way
    TimerHandle m_loop;
};
