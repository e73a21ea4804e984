#pragma once

#include "Haptics.h"

// Touch feedback on a desktop: there is no vibration motor to drive, so every request is dropped.
class DesktopHaptics final : public Haptics
{
public:
    void impact(Impact) override {}
    void notify(Outcome) override {}
    void selectionChanged() override {}
    void vibrate() override {}
};
