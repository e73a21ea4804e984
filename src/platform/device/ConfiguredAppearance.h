#pragma once

#include "SystemAppearance.h"

#include <memory>

// The system appearance as the app's configuration gives it. Qt 6.4 has no way to read the desktop's
// light or dark preference (QStyleHints::colorScheme() arrives only in Qt 6.5), so the one who starts
// the app says it, through the environment variable QUILLMERE_APPEARANCE ("dark" or "light").
// Without it the system counts as light, the appearance a phone has out of the box. The rider's own
// choice ("quillmere.appearance") is applied on top of this by the design layer.
class ConfiguredAppearance final : public SystemAppearance
{
    Q_OBJECT

public:
    // `configured` is "dark" or "light" in any case; anything else, the empty text included, is light.
    explicit ConfiguredAppearance(const QString &configured, QObject *parent = nullptr);
    // Configured by QUILLMERE_APPEARANCE.
    static std::unique_ptr<ConfiguredAppearance> fromEnvironment();

    bool isDark() const override;

private:
    bool m_dark;
};
