#pragma once

// The sizes of the named text styles, in points, as a phone shows them at its default text size.
// The headline style is drawn semibold, all others regular unless a screen says otherwise.
namespace QMFont {
inline constexpr double largeTitle = 34;
inline constexpr double title = 28;
inline constexpr double title2 = 22;
inline constexpr double title3 = 20;
inline constexpr double headline = 17;
inline constexpr double body = 17;
inline constexpr double callout = 16;
inline constexpr double subheadline = 15;
inline constexpr double footnote = 13;
inline constexpr double caption = 12;
inline constexpr double caption2 = 11;
} // namespace QMFont
