#pragma once

#include "device/Haptics.h"

#include <QStringList>

// Records every request as a short text, in order: "impact:light", "notify:warning", "selection",
// "vibrate" (styles and outcomes in lower case), so a test compares the whole sequence at once.
class RecordingHaptics final : public Haptics
{
public:
    void impact(Impact style) override;
    void notify(Outcome outcome) override;
    void selectionChanged() override;
    void vibrate() override;

    QStringList requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QStringList m_requests;
};
