#pragma once

// Gaps between elements, in points.
namespace QMSpacing {
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 20;
inline constexpr double xxl = 24;
} // namespace QMSpacing

// Corner radii, in points; components draw them with smoothed (continuous) corners where they can.
namespace QMRadius {
inline constexpr double s = 10;
inline constexpr double m = 14;
inline constexpr double l = 20;
inline constexpr double xl = 28;
} // namespace QMRadius
