#pragma once

#include "ColorValue.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The 24-bit colours that make up one palette.
struct PaletteColors
{
    quint32 brandStart;
    quint32 brandEnd;
    quint32 accentLight;
    quint32 accentDark;
    quint32 onBrand;
    quint32 surfaceDark;
    quint32 cardDark;
    quint32 thirdSwatch;
};

// One of the four colour palettes a rider can choose. The choice lives in the device setting
// "quillmere.palette" as the lower-case name, and is read again at every use so that a change
// applies to everything drawn afterwards.
class QMPalette
{
public:
    enum Value : quint8 { nightfall, summer, autumn, winter };

    static constexpr const char *settingKey = "quillmere.palette";

    constexpr QMPalette(Value value = nightfall) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The palette stored on this device; nightfall when nothing is stored or the stored text is
    // not exactly one of the four names.
    static QMPalette current();
    // The palette whose name is exactly `rawValue` (lower case), or none.
    static std::optional<QMPalette> fromRawValue(const QString &rawValue);
    // nightfall, summer, autumn, winter.
    static QList<QMPalette> allCases();

    QString rawValue() const;
    const PaletteColors &colors() const;
    // The three colours the palette picker shows: brand start, brand end and the third swatch.
    std::array<ColorValue, 3> swatches() const;

private:
    Value m_value;
};
