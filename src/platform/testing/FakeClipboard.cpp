/*
 * Keeps the clipboard's text in memory; clearing it or changing it from outside leaves the
 * recorded writes untouched.
 */
#include "FakeClipboard.h"

FakeClipboard::FakeClipboard(Clock &clock) : ExpiringClipboard(clock)
{
}

void FakeClipboard::write(const QString &text, bool localOnly, qint64 expiresAfterMs)
{
    m_text = text;
    m_writes.append({text, localOnly, expiresAfterMs});
}

QString FakeClipboard::read() const
{
    return m_text;
}

void FakeClipboard::clear()
{
    m_text.clear();
}
