/*
 * Turns press, release and elapsed uptime into one of two signals, a trigger or a tap. The
 * optional press start is the state that tells a running press from rest: press sets it, and
 * release or a completed hold clears it.
 */
#include "SosHoldController.h"

#include "Platform.h"
#include "device/Haptics.h"
#include "text/FeatureText.h"

#include <algorithm>
#include <cmath>

SosHoldController::SosHoldController(QObject *parent) : QObject(parent)
{
}

void SosHoldController::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

QString SosHoldController::label() const
{
    if (m_progress <= 0)
        return featureText(QStringLiteral("Halten"), QStringLiteral("Hold"));
    // Rounded up: at progress 0.5, 1.5 s remain and the label reads "2 s".
    const int seconds = int(std::ceil((1 - m_progress) * double(holdMs) / 1000.0));
    return QStringLiteral("%1 s").arg(seconds);
}

void SosHoldController::press()
{
    // Repeated calls during one press keep the first start time, so finger movement does not
    // prolong the hold.
    if (!m_enabled || m_pressStartMs)
        return;
    Platform &platform = Platform::current();
    m_pressStartMs = platform.clock().uptimeMs();
    platform.haptics().impact(Haptics::Impact::Light);
    m_loop = platform.clock().repeat(stepMs, [this] { step(); });
    step();
}

void SosHoldController::release()
{
    m_loop.stop();
    // A completed hold has cleared the start, so no tap follows from it; a release at exactly 400
    // ms is no tap either.
    if (m_pressStartMs && Platform::current().clock().uptimeMs() - *m_pressStartMs < tapMs)
        Q_EMIT tapped();
    m_pressStartMs.reset();
    setProgress(0);
}

void SosHoldController::activate()
{
    if (m_enabled)
        Q_EMIT tapped();
}

void SosHoldController::step()
{
    if (!m_pressStartMs) {
        m_loop.stop();
        return;
    }
    Platform &platform = Platform::current();
    const qint64 held = platform.clock().uptimeMs() - *m_pressStartMs;
    setProgress(std::min(double(held) / double(holdMs), 1.0));
    if (m_progress < 1)
        return;
    platform.haptics().notify(Haptics::Outcome::Warning);
    // Everything is back at rest before the signal goes out, so its receivers see progress 0 and
    // no running press.
    m_pressStartMs.reset();
    m_loop.stop();
    setProgress(0);
    Q_EMIT triggered();
}

void SosHoldController::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

#include "moc_SosHoldController.cpp"
