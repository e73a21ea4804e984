/*
 * A stored flag stands in for the system's appearance.
 */
#include "FakeSystemAppearance.h"

FakeSystemAppearance::FakeSystemAppearance(bool dark, QObject *parent) : SystemAppearance(parent), m_dark(dark)
{
}

bool FakeSystemAppearance::isDark() const
{
    return m_dark;
}

void FakeSystemAppearance::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    // Stored before the signal, so a directly connected slot reads the new value.
    m_dark = dark;
    Q_EMIT changed();
}

#include "moc_FakeSystemAppearance.cpp"
