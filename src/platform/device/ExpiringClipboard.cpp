#include "ExpiringClipboard.h"

ExpiringClipboard::ExpiringClipboard(Clock &clock) : m_clock(clock)
{
}

void ExpiringClipboard::setText(const QString &text, bool localOnly, qint64 expiresAfterMs)
{
    m_expiry.stop();
    write(text, localOnly, expiresAfterMs);
    if (expiresAfterMs <= 0)
        return;
    // The handle is a member, so the callback never outlives this object.
    m_expiry = m_clock.schedule(expiresAfterMs, [this, text] {
        if (read() == text)
            clear();
    });
}

QString ExpiringClipboard::text() const
{
    return read();
}
