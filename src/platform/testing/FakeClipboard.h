#pragma once

#include "device/ExpiringClipboard.h"

#include <QList>

// A clipboard that records what was put on it; its expiry runs on the clock the test advances.
class FakeClipboard final : public ExpiringClipboard
{
public:
    struct Write
    {
        QString text;
        bool localOnly = false;
        qint64 expiresAfterMs = 0;
        bool operator==(const Write &) const = default;
    };

    explicit FakeClipboard(Clock &clock);

    // Every setText(), in order, with its options.
    QList<Write> writes() const { return m_writes; }
    // Something outside the app (the rider, another app) puts `text` on the clipboard.
    void putFromOutside(const QString &text) { m_text = text; }

protected:
    void write(const QString &text, bool localOnly, qint64 expiresAfterMs) override;
    QString read() const override;
    void clear() override;

private:
    QString m_text;
    QList<Write> m_writes;
};
