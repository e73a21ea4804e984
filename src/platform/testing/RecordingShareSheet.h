#pragma once

#include "device/ShareSheet.h"

#include <QStringList>

// Records every text handed to the share sheet and answers as a phone would (the sheet presented).
class RecordingShareSheet final : public ShareSheet
{
public:
    Outcome shareText(const QString &text) override
    {
        m_shared.append(text);
        return Outcome::Presented;
    }

    // Every shared text, in order.
    const QStringList &shared() const { return m_shared; }

private:
    QStringList m_shared;
};
