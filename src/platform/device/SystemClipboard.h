#pragma once

#include "ExpiringClipboard.h"

// The desktop's clipboard (QGuiApplication::clipboard()). A desktop hands nothing to the rider's
// other devices, so every copy is local; `localOnly` changes nothing here.
class SystemClipboard final : public ExpiringClipboard
{
public:
    explicit SystemClipboard(Clock &clock);

protected:
    void write(const QString &text, bool localOnly, qint64 expiresAfterMs) override;
    QString read() const override;
    void clear() override;
};
