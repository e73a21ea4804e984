#pragma once

#include "device/SystemAppearance.h"

// A system appearance that a test sets; light until told otherwise.
class FakeSystemAppearance final : public SystemAppearance
{
    Q_OBJECT

public:
    explicit FakeSystemAppearance(bool dark = false, QObject *parent = nullptr);

    bool isDark() const override;
    // Emits changed() when the appearance differs from the current one.
    void setDark(bool dark);

private:
    bool m_dark;
};
