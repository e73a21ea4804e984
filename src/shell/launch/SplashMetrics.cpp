#include "SplashMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

double unit(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

} // namespace

SplashMetrics SplashMetrics::forSize(double width, double height)
{
    SplashMetrics m;
    m.w = width;
    m.h = height;
    m.base = std::min(0.62 * height, width);
    m.u = m.base * 0.66 / 104;
    m.groundY = 0.78 * height;
    m.roadFarY = m.groundY - 7 * m.u;
    m.roadNearY = m.groundY + 14 * m.u;
    m.wordmarkCenterY = 0.31 * height;
    m.enterFromX = width + 60 * m.u;
    m.cruiseFromX = 0.54 * width;
    m.cruiseToX = 0.47 * width;
    m.exitToX = -80 * m.u;
    return m;
}

double SplashMetrics::mopedCenterX(double p) const
{
    if (p < 0.36) {
        const double t = unit(p / 0.36);
        return enterFromX + (1 - std::pow(1 - t, 3)) * (cruiseFromX - enterFromX);
    }
    if (p < 0.7) {
        const double t = unit((p - 0.36) / 0.34);
        return cruiseFromX + (0.5 - 0.5 * std::cos(M_PI * t)) * (cruiseToX - cruiseFromX);
    }
    const double t = unit((p - 0.7) / 0.3);
    return cruiseToX + t * t * t * (exitToX - cruiseToX);
}

double SplashMetrics::scroll(double p) const
{
    return (2.3 * p + 0.5 * p * p) * w;
}

double SplashMetrics::speed(double p) const
{
    const double a = std::max(p - 0.008, 0.0);
    const double b = std::min(p + 0.008, 1.0);
    if (b <= a || w <= 0)
        return 0;
    const auto travelled = [this](double x) { return scroll(x) + (enterFromX - mopedCenterX(x)); };
    return unit(((travelled(b) - travelled(a)) / (b - a) / w - 2.6) / 6);
}
