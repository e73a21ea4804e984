#pragma once

// Touch feedback and the vibration alert.
class Haptics
{
public:
    enum class Impact { Light, Medium, Heavy, Soft, Rigid };
    enum class Outcome { Success, Warning, Error };

    virtual ~Haptics() = default;
    virtual void impact(Impact style) = 0;
    virtual void notify(Outcome outcome) = 0;
    virtual void selectionChanged() = 0;
    // One long vibration, as the phone's alert vibration.
    virtual void vibrate() = 0;
};
