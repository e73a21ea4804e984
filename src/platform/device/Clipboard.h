#pragma once

#include <QString>

// The general pasteboard, plain text only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Puts `text` on the clipboard. `localOnly` keeps it off other devices; a positive
    // `expiresAfterMs` removes it again after that time if it is still there.
    virtual void setText(const QString &text, bool localOnly = false, qint64 expiresAfterMs = 0) = 0;
    virtual QString text() const = 0;
};
