/*
 * Appends one short text per haptic request to a list; the two name() overloads supply the
 * lower-case part for impacts and outcomes.
 */
#include "RecordingHaptics.h"

namespace {

QString name(Haptics::Impact style)
{
    switch (style) {
    case Haptics::Impact::Light: return QStringLiteral("light");
    case Haptics::Impact::Medium: return QStringLiteral("medium");
    case Haptics::Impact::Heavy: return QStringLiteral("heavy");
    case Haptics::Impact::Soft: return QStringLiteral("soft");
    case Haptics::Impact::Rigid: return QStringLiteral("rigid");
    }
    // Each listed style returns above, so only a value outside them gets here, which is undefined
    // behaviour in a release build: a new style needs its own case.
    Q_UNREACHABLE();
}

QString name(Haptics::Outcome outcome)
{
    switch (outcome) {
    case Haptics::Outcome::Success: return QStringLiteral("success");
    case Haptics::Outcome::Warning: return QStringLiteral("warning");
    case Haptics::Outcome::Error: return QStringLiteral("error");
    }
    Q_UNREACHABLE();
}

} // namespace

void RecordingHaptics::impact(Impact style)
{
    m_requests.append(QLatin1String("impact:") + name(style));
}

void RecordingHaptics::notify(Outcome outcome)
{
    m_requests.append(QLatin1String("notify:") + name(outcome));
}

void RecordingHaptics::selectionChanged()
{
    m_requests.append(QStringLiteral("selection"));
}

void RecordingHaptics::vibrate()
{
    m_requests.append(QStringLiteral("vibrate"));
}
