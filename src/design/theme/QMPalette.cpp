#include "QMPalette.h"

#include "Platform.h"
#include "device/Settings.h"

namespace {

// Each palette's on-brand colour reads at 4.5:1 and more on both ends of its brand gradient, and so
// everywhere along it: that is why nightfall's violet and blue are as deep as they are (white reads
// on them at 4.9 and 4.6:1).
constexpr std::array<PaletteColors, 4> table{{
    // brandStart brandEnd accentLight accentDark onBrand  surfaceDark cardDark  thirdSwatch
    {0x6656F7, 0x3B6FE0, 0x5846E0, 0xA99DFF, 0xFFFFFF, 0x1B1E2A, 0x12141C, 0x12141C}, // nightfall
    {0xFF8A3D, 0xFFC247, 0xB24A00, 0xFFB27A, 0x2A1200, 0x17242B, 0x0F171B, 0x2FD4C8}, // summer
    {0xD9622B, 0xE8A33D, 0x9A4414, 0xF2A56A, 0x2A1000, 0x211A15, 0x17120F, 0x9BBF6A}, // autumn
    {0x56AEF2, 0xA9DCFF, 0x1C6AA8, 0x9AD4FF, 0x04202F, 0x17202B, 0x0F151C, 0x0F151C}, // winter
}};

constexpr std::array<const char *, 4> names{"nightfall", "summer", "autumn", "winter"};

} // namespace

QMPalette QMPalette::current()
{
    const std::optional<QString> stored = Platform::current().settings().text(QLatin1String(settingKey));
    if (!stored)
        return nightfall;
    return fromRawValue(*stored).value_or(nightfall);
}

std::optional<QMPalette> QMPalette::fromRawValue(const QString &rawValue)
{
    for (const QMPalette palette : allCases()) {
        if (rawValue == QLatin1String(names[palette]))
            return palette;
    }
    return std::nullopt;
}

QList<QMPalette> QMPalette::allCases()
{
    return {nightfall, summer, autumn, winter};
}

QString QMPalette::rawValue() const
{
    return QLatin1String(names[m_value]);
}

const PaletteColors &QMPalette::colors() const
{
    return table[m_value];
}

std::array<ColorValue, 3> QMPalette::swatches() const
{
    const PaletteColors &c = colors();
    return {ColorValue{c.brandStart}, ColorValue{c.brandEnd}, ColorValue{c.thirdSwatch}};
}
