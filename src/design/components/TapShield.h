#pragma once

#include <QObject>
#include <QPointF>
#include <QQmlEngine>

class QInputDevice;
class QPointerEvent;

// Keeps the second tap of a double tap from what the first tap brought under the finger. A tap that
// takes away what lies under the finger (a layer that closes) or turns it into its opposite where it
// stands ("Sperren" into "Entsperren") calls holdNextTap() while the app handles it: a press of the
// same device that follows within the platform's double-tap interval, by the events' own times,
// reaches nothing, nor does the rest of that touch until the finger lifts. A later press, or one
// from another device, goes through as ever and ends the hold. A frightened rider who taps twice
// thus neither signs out through the sheet that lay beneath the SOS countdown nor undoes a ban.
//
// Only a tap asks: a hold asked for outside the handling of a tap's release (a layer that went by
// itself, a key or an accessibility action) holds nothing, so the rider's next tap is never lost
// to a change the rider did not make. A held press whose release never comes (the window hid or
// lost its grab mid-press) ends at the next sign that the button is up: a move without a button,
// or a fresh press.
//
// A frightened rider's taps on the SOS countdown's Cancel come 300-900 ms apart, and no interval
// tells the last of them from a deliberate tap. The tap that takes an urgent layer away therefore
// also starts a burst (startBurst()): the same device's taps at that place, until one lands
// elsewhere, continue it (continuesBurst()), and an act that cannot be taken back or a control that
// turns into its opposite ignores them. Everything else takes them as ever.
//
// It watches every window of the application from its start, so that it knows the time of the tap
// whose handler asks for the hold.
//
//     TapHandler { onTapped: { TapShield.holdNextTap(); vm.toggleBan() } }
//     TapHandler { onTapped: if (!TapShield.continuesBurst()) vm.deleteAccount() }
class TapShield : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The application's shield, watching its windows.
    static TapShield &instance();
    static TapShield *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // The tap being handled takes away or turns what lies under the finger: the next press of its
    // device within the double-tap interval after it is held back. Outside a tap's handling, nothing.
    Q_INVOKABLE void holdNextTap();
    // The tap being handled took an urgent layer away: its device's taps at its place are a burst
    // from now on, until one lands elsewhere. Outside a tap's handling, nothing.
    Q_INVOKABLE void startBurst();
    // The tap being handled is one of such a burst.
    Q_INVOKABLE bool continuesBurst() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TapShield(QObject *parent);

    bool pressed(const QPointerEvent &event);
    bool moved(const QPointerEvent &event);
    bool released(const QPointerEvent &event, bool lifted);

    // When the last tap ended (its release's event time), and from which device.
    quint64 m_tapEnd = 0;
    const QInputDevice *m_tapDevice = nullptr;
    // The app is handling that tap's release: a hold asked for now is the tap's.
    bool m_handlingTap = false;
    // The next press is held back when it comes soon enough.
    bool m_holding = false;
    // The press being held back: its moves and its release are too.
    bool m_absorbing = false;
    // Where the last press that reached the app landed (global position), and from which device.
    QPointF m_pressAt;
    const QInputDevice *m_pressDevice = nullptr;
    // The burst after an urgent layer went: its device and place; no device while none runs.
    const QInputDevice *m_burstDevice = nullptr;
    QPointF m_burstAt;
};
