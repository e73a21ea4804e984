#include "TapShield.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>

namespace {

// How far from a burst's place a tap still counts as the same frightened finger's: about a
// fingertip, in device-independent pixels.
constexpr qreal burstReach = 48;

void installTapShield()
{
    QCoreApplication::instance()->installEventFilter(&TapShield::instance());
}

} // namespace

// From the application's start: the tap before the first hold must have been seen.
Q_COREAPP_STARTUP_FUNCTION(installTapShield)

TapShield::TapShield(QObject *parent) : QObject(parent) {}

TapShield &TapShield::instance()
{
    // Owned by the application, so that it ends with it.
    static TapShield *const shield = new TapShield(QCoreApplication::instance());
    return *shield;
}

TapShield *TapShield::create(QQmlEngine *, QJSEngine *)
{
    TapShield *shield = &instance();
    QJSEngine::setObjectOwnership(shield, QJSEngine::CppOwnership);
    return shield;
}

void TapShield::holdNextTap()
{
    m_holding = m_handlingTap;
}

void TapShield::startBurst()
{
    if (!m_handlingTap)
        return;
    m_burstDevice = m_pressDevice;
    m_burstAt = m_pressAt;
}

bool TapShield::continuesBurst() const
{
    // A press away from the burst's place ended it (pressed()).
    return m_handlingTap && m_burstDevice && m_pressDevice == m_burstDevice;
}

bool TapShield::eventFilter(QObject *watched, QEvent *event)
{
    // Only as the window receives them: the items it hands them on to get them again.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        return pressed(*static_cast<QPointerEvent *>(event));
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        return moved(*static_cast<QPointerEvent *>(event));
    case QEvent::MouseButtonRelease:
        return released(*static_cast<QPointerEvent *>(event), static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton);
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return released(*static_cast<QPointerEvent *>(event), true);
    default:
        return false;
    }
}

bool TapShield::pressed(const QPointerEvent &event)
{
    if (m_absorbing && event.device() == m_tapDevice) {
        // Another button of the press held back; a press with nothing else down, or a new touch,
        // comes after a release that never reached the window: the held press has ended.
        if (event.type() == QEvent::MouseButtonPress) {
            const auto &mouse = static_cast<const QMouseEvent &>(event);
            if ((mouse.buttons() & ~mouse.button()) != Qt::NoButton)
                return true;
        }
        m_absorbing = false;
    }
    const quint64 at = event.timestamp();
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // An event time before the tap's end comes from another clock: not the same finger's second tap.
    m_absorbing = m_holding && event.device() == m_tapDevice && at >= m_tapEnd && at - m_tapEnd <= interval;
    m_holding = false;
    if (m_absorbing)
        return true;
    m_pressAt = event.points().isEmpty() ? QPointF() : event.points().constFirst().globalPosition();
    m_pressDevice = event.device();
    if (m_burstDevice && (m_pressDevice != m_burstDevice || QLineF(m_pressAt, m_burstAt).length() > burstReach))
        m_burstDevice = nullptr;
    return false;
}

bool TapShield::moved(const QPointerEvent &event)
{
    if (!m_absorbing || event.device() != m_tapDevice)
        return false;
    // The mouse moves with no button down: the held press's release was lost.
    if (event.type() == QEvent::MouseMove && static_cast<const QMouseEvent &>(event).buttons() == Qt::NoButton) {
        m_absorbing = false;
        return false;
    }
    return true;
}

bool TapShield::released(const QPointerEvent &event, bool lifted)
{
    if (m_absorbing && event.device() == m_tapDevice) {
        m_absorbing = !lifted;
        return true;
    }
    m_tapEnd = event.timestamp();
    m_tapDevice = event.device();
    // The window handles the release once this returns, and the handlers it calls may ask for a
    // hold; whatever comes after the event (a timer, an answer, a key) is no longer the tap's.
    m_handlingTap = true;
    QMetaObject::invokeMethod(
        this, [this] { m_handlingTap = false; }, Qt::QueuedConnection);
    return false;
}

#include "moc_TapShield.cpp"
