/*
 * Builds the scenery that stands still as paths and lists in canvas coordinates; the drawing code
 * later shifts these without rebuilding them. The constructor's initialiser list fills the sizes,
 * the horizon and the periods first, because the generators and hill() compute from them. Trees
 * and houses take their footing from hill(), the same curve that outlines the hills, and join that
 * outline in one path. The static helpers at the end hold the arithmetic for tiling and for the
 * two light effects.
 */
#include "SplashBackdrop.h"

#include "SplashRandom.h"

#include <QPolygonF>

#include <cmath>

namespace {

// Each generator starts its own sequence from its own seed, so an extra draw in one, say for the
// trees, leaves the stars, houses and grass as they were.
constexpr quint64 starSeed = 0x91778AED87EE5EB1ULL;
constexpr quint64 treeSeed = 0xDF8AF97141D3F83EULL;
constexpr quint64 houseSeed = 0xCD9F40617652FD30ULL;
constexpr quint64 grassSeed = 0x03626B90D8D5EE5AULL;

constexpr int starCount = 110;
constexpr int ridgePoints = 160;
constexpr int hillPoints = 120;
constexpr int treeCount = 46;
constexpr int houseCount = 7;
constexpr int bladeCount = 84;

// A triangle wave between −1 and 1 with the period of sin.
double triangle(double theta)
{
    // asin folds the sine back to an angle between −π/2 and π/2, which 2/π scales to ±1: theta π/4
    // gives 0.5, π/2 gives 1, 3π/4 gives 0.5 again.
    return std::asin(std::sin(theta)) * 2 / M_PI;
}

void addPolygon(QPainterPath &path, std::initializer_list<QPointF> corners)
{
    QPolygonF polygon(corners);
    // QPainterPath adds a polygon as an open outline, so the first corner is repeated at the end.
    // At least one corner is required, as first() needs an element.
    polygon.append(polygon.first());
    path.addPolygon(polygon);
    path.closeSubpath();
}

// Overlapping outlines (hills, trees, houses) are one silhouette, not holes in each other.
QPainterPath silhouette()
{
    QPainterPath path;
    // The winding rule adds up directions, so shapes sharing a path must run the same way round.
    // Hills, trees and houses all go from bottom left over the top to bottom right.
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

SplashBackdrop::SplashBackdrop(const SplashMetrics &metrics)
    : m(metrics)
    , w(metrics.w)
    , h(metrics.h)
    , u(metrics.u)
    , base(metrics.base)
    , m_horizonY(metrics.roadFarY)
    , m_farPeriod(2 * metrics.w)
    , m_grassPeriod(metrics.w)
    , m_moonCenter(0.79 * metrics.w, 0.145 * metrics.h)
    , m_moonRadius(0.05 * metrics.base)
    , m_lampHeight(80 * metrics.u)
    , m_lampArm(8 * metrics.u)
    , m_mountains(silhouette())
    , m_hills(silhouette())
    , m_grass(silhouette())
{
    m_lampCone = silhouette();
    // The origin is the lamp's mouth: 3u wide there and 60u wide 89u further down, which is the
    // lamp height of 80u plus 9u below the horizon.
    addPolygon(m_lampCone, {{-1.5 * u, 0}, {1.5 * u, 0}, {30 * u, 89 * u}, {-30 * u, 89 * u}});
    generateStars();
    generateMountains();
    generateHills();
    generateGrass();
}

void SplashBackdrop::generateStars()
{
    SplashRandom random(starSeed);
    m_stars.reserve(starCount);
    for (int i = 0; i < starCount; ++i) {
        // Seven draws per star in a fixed order; adding, dropping or swapping one changes the
        // whole sky after it.
        const double r1 = random.next();
        const double r2 = random.next();
        const double r3 = random.next();
        const double r4 = random.next();
        const double r5 = random.next();
        const double r6 = random.next();
        const double r7 = random.next();
        Star star;
        star.y = m_horizonY * 0.86 * r1;
        star.x = w * r2;
        // Multiplying two draws favours small stars; for draws from 0 to 1 the radius runs from
        // 0.135u to 0.39u.
        star.radius = 0.3 * u * (0.45 + 0.85 * r3 * r4);
        star.phase = 2 * M_PI * r5;
        star.rate = 1.2 + 2.6 * r6;
        // Stars near the horizon are fainter.
        star.alpha = (1 - 0.85 * r1 * r1) * (0.35 + 0.65 * r7);
        m_stars.append(star);
    }
}

void SplashBackdrop::generateMountains()
{
    QPolygonF ridge;
    ridge.reserve(ridgePoints + 1);
    for (int j = 0; j <= ridgePoints; ++j) {
        const double a = 2 * M_PI * j / ridgePoints;
        // Each wave has a whole number of turns per period, so the ridge ends at the height where
        // it began and tiles join without a step. The weights add up to 1, which keeps s within ±1
        // and the ridge 0.06 to 0.26 of base above the horizon.
        const double s = 0.5 * triangle(2 * a + 0.6) + 0.3 * triangle(5 * a + 2.1) + 0.14 * triangle(11 * a + 0.9)
                         + 0.06 * std::sin(23 * a);
        ridge.append({m_farPeriod * j / ridgePoints, m_horizonY - base * (0.06 + 0.2 * (0.5 + 0.5 * s))});
    }
    // The ridge is also kept as an open line, so that stroking it leaves the sides and foot of the
    // filled shape without an outline.
    m_mountainRidge.addPolygon(ridge);
    m_mountains.moveTo(0, m_horizonY + u);
    for (const QPointF &point : ridge)
        m_mountains.lineTo(point);
    m_mountains.lineTo(m_farPeriod, m_horizonY + u);
    m_mountains.closeSubpath();
}

double SplashBackdrop::hill(double x) const
{
    // Two and five whole turns per period make this curve repeat too. It stays between 0.016 and
    // 0.058 of base above the horizon.
    const double l = 2 * M_PI * x / m_farPeriod;
    return m_horizonY
           - base * (0.016 + 0.03 * (0.5 + 0.5 * std::sin(2 * l + 1)) + 0.012 * (0.5 + 0.5 * std::sin(5 * l + 0.3)));
}

void SplashBackdrop::generateHills()
{
    m_hills.moveTo(0, m_horizonY + u);
    for (int j = 0; j <= hillPoints; ++j) {
        const double x = m_farPeriod * j / hillPoints;
        m_hills.lineTo(x, hill(x));
    }
    m_hills.lineTo(m_farPeriod, m_horizonY + u);
    m_hills.closeSubpath();

    SplashRandom trees(treeSeed);
    for (int i = 0; i < treeCount; ++i) {
        const double x = m_farPeriod * trees.next();
        // The foot sits slightly below the hill line, so no gap opens under a tree on a slope. The
        // two triangles overlap between 0.38 and 0.72 of its height.
        const double foot = hill(x) + 0.004 * base;
        const double n = base * (0.02 + 0.034 * trees.next());
        addPolygon(m_hills, {{x - 0.3 * n, foot}, {x, foot - 0.72 * n}, {x + 0.3 * n, foot}});
        addPolygon(m_hills, {{x - 0.21 * n, foot - 0.38 * n}, {x, foot - n}, {x + 0.21 * n, foot - 0.38 * n}});
    }

    SplashRandom houses(houseSeed);
    const double l = 0.01 * base;
    double x = 0.14 * w;
    for (int house = 0; house < houseCount; ++house) {
        const double width = l * (3 + 2.2 * houses.next());
        const double floor = hill(x + width / 2) + 0.6 * l;
        const double wall = l * (1.7 + 1.2 * houses.next());
        const double roof = l * (1.1 + 0.8 * houses.next());
        addPolygon(m_hills, {{x, floor}, {x, floor - wall}, {x + width / 2, floor - wall - roof},
                             {x + width, floor - wall}, {x + width, floor}});
        // The third house stands dark, and draws nothing for a window it does not have.
        if (house != 2) {
            const double top = floor - 0.78 * wall;
            m_windows.append({x + 0.22 * width, top, 0.55 * l, 0.62 * l});
            // The dark house skips this draw as well, so lighting it would also change the houses
            // after it.
            if (houses.next() > 0.45)
                m_windows.append({x + 0.62 * width, top, 0.55 * l, 0.62 * l});
        }
        double next = x + width;
        // The tower begins 0.8l beyond the fourth house and is 1.8l wide, 2.6l in all; the 2.8l
        // added below therefore clears it before the random gap is counted.
        if (house == 3) {
            const double v = x + width + 0.8 * l;
            addPolygon(m_hills, {{v, floor}, {v, floor - 5.2 * l}, {v + 0.9 * l, floor - 8.4 * l},
                                 {v + 1.8 * l, floor - 5.2 * l}, {v + 1.8 * l, floor}});
            m_windows.append({v + 0.62 * l, floor - 4.4 * l, 0.5 * l, 0.7 * l});
        }
        next += l * (0.5 + 2.4 * houses.next());
        if (house == 3)
            next += 2.8 * l; // room for the tower
        x = next;
    }
}

void SplashBackdrop::generateGrass()
{
    SplashRandom blades(grassSeed);
    const double z = w / bladeCount;
    const double top = m.roadNearY + 5.5 * u;
    m_grass.moveTo(0, h);
    m_grass.lineTo(0, top);
    for (int k = 0; k < bladeCount; ++k) {
        const double r1 = blades.next();
        const double r2 = blades.next();
        const double r3 = blades.next();
        // Each blade rises from the line at top and returns to it, so both ends of the strip match
        // when it repeats after w. The product of two draws makes short blades more common than
        // tall ones.
        m_grass.lineTo(z * (k + 0.5) + 2.4 * u * (r3 - 0.35), top - u * (1.6 + 8.5 * r1 * r2));
        m_grass.lineTo(z * (k + 1), top);
    }
    m_grass.lineTo(w, h);
    m_grass.closeSubpath();
}

QList<double> SplashBackdrop::tileOffsets(double period, double parallax, double scroll, double width)
{
    QList<double> offsets;
    // A canvas without width has a period of 0 and gets no tiles; a negative period would step
    // left for ever.
    if (period <= 0)
        return offsets;
    // Starting one period left of the remainder covers the left edge. Period 200, parallax 0.14,
    // scroll 500 and width 100 give −130 and 70.
    for (double c = std::fmod(parallax * scroll, period) - period; c < width; c += period)
        offsets.append(c);
    return offsets;
}

double SplashBackdrop::postCatch(double offsetUnits)
{
    // Halfway, at 45 units, the result is 0.5. Below 0 it drops from 1 to 0 at once.
    return offsetUnits >= 0 && offsetUnits <= 90 ? 1 - offsetUnits / 90 : 0;
}

std::optional<double> SplashBackdrop::shootingStarBrightness(double p)
{
    if (p < 0.1 || p > 0.25)
        return std::nullopt;
    // Half a sine wave: dark at 0.1 and 0.25, brightest at 0.175. drawShootingStar() repeats the
    // 0.1 and 0.15 for the position, so they must change together.
    return std::sin(M_PI * (p - 0.1) / 0.15);
}
