#pragma once

#include "Clipboard.h"
#include "core/Clock.h"

// The expiry that every clipboard shares: text put there with an expiry is taken off when its time
// has come, unless something else was put there meanwhile (a copy the rider made since is theirs).
// A later setText() replaces the earlier expiry.
class ExpiringClipboard : public Clipboard
{
public:
    explicit ExpiringClipboard(Clock &clock);

    void setText(const QString &text, bool localOnly = false, qint64 expiresAfterMs = 0) final;
    QString text() const final;

protected:
    // Puts `text` there; the expiry is this class's business and is only passed on to be recorded.
    virtual void write(const QString &text, bool localOnly, qint64 expiresAfterMs) = 0;
    virtual QString read() const = 0;
    virtual void clear() = 0;

private:
    Clock &m_clock;
    TimerHandle m_expiry;
};
