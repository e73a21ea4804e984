/*
 * Checks the numbers behind the launch scene without painting it: seeded random values, the layout
 * for a canvas size, the moped's path over progress 0 to 1, and the geometry of scenery, wordmark
 * and wheels. SplashMetrics turns a size into lengths, and the backdrop, wordmark and path are
 * computed from it, so a change there moves many expected values at once. Most tests use a canvas
 * of 390 × 844. Scenery comes from fixed seeds, so the order in which random values are drawn is
 * part of the result.
 */
#include "launch/SplashBackdrop.h"
#include "launch/SplashMetrics.h"
#include "launch/SplashMoped.h"
#include "launch/SplashRandom.h"
#include "launch/SplashTimeline.h"
#include "launch/SplashWordmark.h"
#include "TestRunner.h"

#include <QTest>

#include <cmath>

namespace {

// The tolerance is absolute, which also works for expected values of zero, where a relative
// comparison is of no use. A result that is not a number fails, because the comparison is then
// false.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Compares in order and without tolerance: stars from the same seed and size must agree to the
// last bit.
bool sameStars(const QList<SplashBackdrop::Star> &a, const QList<SplashBackdrop::Star> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].radius != b[i].radius || a[i].phase != b[i].phase
            || a[i].rate != b[i].rate || a[i].alpha != b[i].alpha)
            return false;
    }
    return true;
}

} // namespace

// The geometry of the launch scene: its generator, layout, choreography and the pieces of the
// scenery, wordmark and moped that are computed rather than painted.
class SplashSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the first three values for each seed. A changed generator would still look random but
    // would redraw the whole scene; here it fails at once.
    void generatorStartsWithItsKnownValues_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("third");
        QTest::newRow("stars") << quint64(0x91778AED87EE5EB1ULL) << 0.8593188524246216 << 0.8433047533035278
                               << 0.690950334072113;
        QTest::newRow("trees") << quint64(0xDF8AF97141D3F83EULL) << 0.07126635313034058 << 0.07617372274398804
                               << 0.5149130821228027;
        QTest::newRow("houses") << quint64(0xCD9F40617652FD30ULL) << 0.9509981274604797 << 0.024470925331115723
                                << 0.6098735928535461;
        QTest::newRow("grass") << quint64(0x03626B90D8D5EE5AULL) << 0.31180280447006226 << 0.1795792579650879
                               << 0.32499200105667114;
        // A seed of zero is valid too and does not get stuck at zero.
        QTest::newRow("zero") << quint64(0) << 0.0107077956199646 << 0.017441272735595703 << 0.4813852906227112;
    }

    void generatorStartsWithItsKnownValues()
    {
        QFETCH(quint64, seed);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(double, third);
        SplashRandom random(seed);
        QCOMPARE(random.next(), first);
        QCOMPARE(random.next(), second);
        QCOMPARE(random.next(), third);
    }

    // Starts from the largest seed, where the 64-bit arithmetic wraps at once. The range is half
    // open: 0 may come up, 1 may not.
    void generatorStaysInUnitRange()
    {
        SplashRandom random(0xFFFFFFFFFFFFFFFFULL);
        for (int i = 0; i < 100000; ++i) {
            const double value = random.next();
            QVERIFY(value >= 0 && value < 1);
        }
    }

    // The expected values can be traced by hand: the unit u is 390 × 0.66 / 104 = 2.475, and the
    // ground lies at 0.78 × 844 = 658.32. The far road edge is 7 units above the ground and the
    // near one 14 below. The moped enters at 390 + 60 × 2.475 = 538.5 and leaves at −80 × 2.475 =
    // −198, both off the canvas.
    void metricsOfAPhoneInPortrait()
    {
        const SplashMetrics m = SplashMetrics::forSize(390, 844);
        QCOMPARE(m.base, 390.0);
        QVERIFY(near(m.u, 2.475, 1e-9));
        QVERIFY(near(m.groundY, 658.32, 1e-9));
        QVERIFY(near(m.roadFarY, 640.995, 1e-9));
        QVERIFY(near(m.roadNearY, 658.32 + 14 * 2.475, 1e-9));
        QVERIFY(near(m.wordmarkCenterY, 261.64, 1e-9));
        QVERIFY(near(m.enterFromX, 538.5, 1e-9));
        QVERIFY(near(m.cruiseFromX, 210.6, 1e-9));
        QVERIFY(near(m.cruiseToX, 183.3, 1e-9));
        QVERIFY(near(m.exitToX, -198, 1e-9));
    }

    // On a wide canvas the scene scales with the height, so the moped keeps its proportions.
    void metricsInLandscapeFollowTheHeight()
    {
        const SplashMetrics m = SplashMetrics::forSize(844, 390);
        // Here 0.62 of the height, 241.8, is far less than the width of 844 and sets the base. In
        // portrait 0.62 × 844 = 523.28 exceeds the width of 390, and the base is the width.
        QVERIFY(near(m.base, 0.62 * 390, 1e-9));
        QVERIFY(near(m.u, 0.62 * 390 * 0.66 / 104, 1e-12));
    }

    // A value of −1.0 under centerX or speed means that it is not checked in that row; the pitch
    // is compared in every row. The moped drives from right to left, so centerX falls as p grows.
    void choreography_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("centerX");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("pitch");
        // Canvas 390 × 844; positions to 0.1 point, speeds to 0.01.
        QTest::newRow("start, off screen right") << 0.0 << 538.5 << 1.0 << 0.0;
        QTest::newRow("braking in") << 0.1 << 334.1 << 0.58 << 0.5274;
        QTest::newRow("cruise begins") << 0.36 << 210.6 << 0.01 << 0.0;
        QTest::newRow("cruise") << 0.5 << 200.7 << 0.09 << 0.0;
        QTest::newRow("exit begins") << 0.7 << 183.3 << -1.0 << 0.0;
        // Only the pitch counts in this row: the full −3.6 degrees are reached here and held to
        // the end.
        QTest::newRow("pitched away") << 0.81 << -1.0 << -1.0 << -3.6;
        QTest::newRow("leaving") << 0.9 << 70.3 << 0.82 << -3.6;
        QTest::newRow("end, off screen left") << 1.0 << -198.0 << 1.0 << -3.6;
    }

    void choreography()
    {
        QFETCH(double, p);
        QFETCH(double, centerX);
        QFETCH(double, speed);
        QFETCH(double, pitch);
        const SplashMetrics m = SplashMetrics::forSize(390, 844);
        // The marker is the same literal as in the table, so the exact comparison is reliable. No
        // checked position or speed has that value.
        if (centerX != -1.0)
            QVERIFY2(near(m.mopedCenterX(p), centerX, 0.06), qPrintable(QString::number(m.mopedCenterX(p))));
        if (speed != -1.0)
            QVERIFY2(near(m.speed(p), speed, 0.006), qPrintable(QString::number(m.speed(p))));
        QVERIFY2(near(SplashTimeline::pitchDegrees(p), pitch, 0.001),
                 qPrintable(QString::number(SplashTimeline::pitchDegrees(p))));
    }

    // The path has no jumps where its phases meet.
    void mopedPathIsContinuous()
    {
        // The phases meet at 0.36, where the cruise begins, and at 0.7, where the exit begins.
        // Each joint is approached from just below, because the value at the joint already belongs
        // to the next phase.
        const SplashMetrics m = SplashMetrics::forSize(390, 844);
        for (const double joint : {0.36, 0.7})
            QVERIFY(near(m.mopedCenterX(joint - 1e-9), m.mopedCenterX(joint), 1e-4));
        // The pitch from braking must have settled back to zero when the cruise begins, or the
        // moped would snap level.
        QVERIFY(near(SplashTimeline::pitchDegrees(0.36 - 1e-9), 0, 1e-6));
    }

    // Two backdrops built apart must match in every list, so building the scenery anew for the
    // same size does not change the picture.
    void backdropsOfOneSizeAreIdentical()
    {
        const SplashBackdrop a(SplashMetrics::forSize(390, 844));
        const SplashBackdrop b(SplashMetrics::forSize(390, 844));
        QVERIFY(sameStars(a.stars(), b.stars()));
        QCOMPARE(a.mountains(), b.mountains());
        QCOMPARE(a.mountainRidge(), b.mountainRidge());
        QCOMPARE(a.hills(), b.hills());
        QCOMPARE(a.windows(), b.windows());
        QCOMPARE(a.grass(), b.grass());
    }

    // Another size stretches the layout but keeps the sequence of draws: the same stars, moved.
    void anotherSizeStretchesTheSameScenery()
    {
        const SplashBackdrop phone(SplashMetrics::forSize(390, 844));
        const SplashBackdrop tablet(SplashMetrics::forSize(820, 1180));
        QVERIFY(!sameStars(phone.stars(), tablet.stars()));
        QVERIFY(phone.hills() != tablet.hills());
        QCOMPARE(phone.stars().size(), 110);
        QCOMPARE(tablet.stars().size(), 110);
        for (qsizetype i = 0; i < phone.stars().size(); ++i) {
            // A star's x scales with the canvas width and its y with the horizon, not with the
            // full height. The phase does not depend on the size at all.
            QVERIFY(near(phone.stars()[i].x / 390, tablet.stars()[i].x / 820, 1e-12));
            QVERIFY(near(phone.stars()[i].y / phone.horizonY(), tablet.stars()[i].y / tablet.horizonY(), 1e-12));
            QCOMPARE(phone.stars()[i].phase, tablet.stars()[i].phase);
        }
        // The number of windows follows from the random draws alone. If the size decided whether a
        // value is drawn, all later values would shift and the scenery would differ between
        // devices.
        QCOMPARE(phone.windows().size(), tablet.windows().size());
    }

    // Ties the star to the generator: its x is the second value of the "stars" row above,
    // 0.8433048, times the width, 390, which gives 328.8889. A change in the order of the draws
    // shows up here.
    void firstStarOfAPhone()
    {
        const SplashBackdrop backdrop(SplashMetrics::forSize(390, 844));
        const SplashBackdrop::Star &star = backdrop.stars().first();
        QVERIFY(near(star.y, 473.7044155165315, 1e-9));
        QVERIFY(near(star.x, 328.88885378837585, 1e-9));
        QVERIFY(near(star.radius, 0.3598182990195169, 1e-9));
        QVERIFY(near(star.phase, 2.2449853771549755, 1e-9));
        QVERIFY(near(star.rate, 3.2419952988624576, 1e-9));
        QVERIFY(near(star.alpha, 0.2547740658436611, 1e-9));
    }

    // Seven houses, the third one dark and without a draw for a second window, a church tower
    // after the fourth: twelve lit windows on a phone, the tower's the sixth.
    void villageWindows()
    {
        const SplashBackdrop backdrop(SplashMetrics::forSize(390, 844));
        const QList<QRectF> &windows = backdrop.windows();
        QCOMPARE(windows.size(), 12);
        // Positions are written to six decimals and get a tolerance of 1e-5. Sizes are exact
        // fractions of the base of 390, such as 0.0055 × 390 = 2.145 for the width, and are held
        // to 1e-9.
        const auto check = [&](int i, double x, double y, double w, double h) {
            return near(windows[i].x(), x, 1e-5) && near(windows[i].y(), y, 1e-5) && near(windows[i].width(), w, 1e-9)
                   && near(windows[i].height(), h, 1e-9);
        };
        QVERIFY(check(0, 58.969104, 617.863499, 2.145, 2.418));
        QVERIFY(check(2, 80.574189, 618.559002, 2.145, 2.418));
        QVERIFY(check(3, 121.380513, 621.537138, 2.145, 2.418));
        // The tower's window is narrower and taller than those of the houses, 1.95 by 2.73, which
        // shows that index 5 is the tower and not a house.
        QVERIFY(check(5, 140.901627, 612.952315, 1.95, 2.73));
        QVERIFY(check(6, 159.807578, 623.714682, 2.145, 2.418));
        QVERIFY(check(11, 208.809941, 625.568691, 2.145, 2.418));
    }

    // The hills are drawn as tiles side by side. The height at the start of a tile must equal the
    // height one period on, or a step would show at the seam.
    void hillsRepeatSeamlessly()
    {
        const SplashBackdrop backdrop(SplashMetrics::forSize(390, 844));
        QVERIFY(near(backdrop.hill(0), backdrop.hill(backdrop.farPeriod()), 1e-9));
    }

    // The layer moves by scroll × parallax, and only the remainder within one period matters. For
    // the racing grass that is 2.8 × 390 × 1.85 = 2020.2, more than five periods of 390.
    void tileOffsetsCoverTheCanvas_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("parallax");
        QTest::addColumn<double>("scroll");
        QTest::newRow("mountains at rest") << 780.0 << 0.05 << 0.0;
        QTest::newRow("hills at the end") << 780.0 << 0.14 << 2.8 * 390;
        QTest::newRow("grass racing past") << 390.0 << 1.85 << 2.8 * 390;
        // The shift is exactly one period, so the remainder is zero: the edge case where a tile
        // could go missing or be placed once too often.
        QTest::newRow("grass a period on") << 390.0 << 1.0 << 390.0;
    }

    void tileOffsetsCoverTheCanvas()
    {
        QFETCH(double, period);
        QFETCH(double, parallax);
        QFETCH(double, scroll);
        const QList<double> offsets = SplashBackdrop::tileOffsets(period, parallax, scroll, 390);
        QVERIFY(!offsets.isEmpty());
        // The first tile starts at or left of the canvas edge, by one period at most, so no gap
        // opens on the left.
        QVERIFY(offsets.first() <= 0 && offsets.first() >= -period);
        // The last tile reaches the right edge but still starts inside the canvas, so no tile is
        // placed wholly beyond it.
        QVERIFY(offsets.last() + period >= 390);
        QVERIFY(offsets.last() < 390);
    }

    // At rest the tile at 0 already covers all 390 points, and the one at −780 ends where the
    // canvas begins. It is listed all the same, so callers must not take the first offset for a
    // visible tile.
    void mountainsAtRestStartOnePeriodLeft()
    {
        const QList<double> offsets = SplashBackdrop::tileOffsets(780, 0.05, 0, 390);
        QCOMPARE(offsets, QList<double>({-780.0, 0.0}));
    }

    // The light falls off in a straight line, 1 − offset / 90, so 45 gives 0.5. Behind the catch
    // point it is zero at once, with no fade: the value jumps from 0 to 1 at offset 0.
    void postsCatchTheHeadlight_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("caught");
        QTest::newRow("behind the catch point") << -0.5 << 0.0;
        QTest::newRow("at the catch point") << 0.0 << 1.0;
        QTest::newRow("half way") << 45.0 << 0.5;
        QTest::newRow("at the reach") << 90.0 << 0.0;
        QTest::newRow("beyond the reach") << 91.0 << 0.0;
    }

    void postsCatchTheHeadlight()
    {
        QFETCH(double, offset);
        QFETCH(double, caught);
        QVERIFY(near(SplashBackdrop::postCatch(offset), caught, 1e-12));
    }

    // Both ends of the window, 0.1 and 0.25, still count as shown, with a brightness of zero. The
    // peak lies in the middle, at (0.1 + 0.25) / 2 = 0.175.
    void shootingStarCrossesOnlyItsWindow_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("brightness");
        QTest::newRow("before") << 0.0999 << false << 0.0;
        QTest::newRow("appears") << 0.1 << true << 0.0;
        QTest::newRow("brightest") << 0.175 << true << 1.0;
        QTest::newRow("fades out") << 0.25 << true << 0.0;
        QTest::newRow("after") << 0.2501 << false << 0.0;
    }

    void shootingStarCrossesOnlyItsWindow()
    {
        QFETCH(double, p);
        QFETCH(bool, shown);
        QFETCH(double, brightness);
        // An empty result means that there is no star, which differs from a star with a brightness
        // of zero at the ends of its window.
        const std::optional<double> star = SplashBackdrop::shootingStarBrightness(p);
        QCOMPARE(star.has_value(), shown);
        if (shown)
            QVERIFY(near(*star, brightness, 1e-9));
    }

    // A narrow canvas scales the word down to 86 % of its width; a wide one keeps it at its size.
    void wordmarkFitsTheCanvas()
    {
        const QList<double> letters(9, 30.0);
        // The gap between letters is 0.17 of the third argument: 0.17 × 40 = 6.8. The width is
        // then 9 × 30 + 8 × 6.8 = 324.4, more than the 258 allowed on a canvas of 300, so the word
        // shrinks to about 0.795.
        const std::optional<SplashWordmark::Layout> narrow = SplashWordmark::arrange(letters, 48, 40, 300);
        QVERIFY(narrow);
        // 9 letters of 30 and 8 gaps of 6.8.
        QVERIFY(near(narrow->width, 324.4, 1e-9));
        QVERIFY(near(narrow->scale, 0.86 * 300 / 324.4, 1e-12));
        QVERIFY(near(narrow->drawnWidth, 0.86 * 300, 1e-9));
        // Letter positions are kept unscaled, 30 + 6.8 = 36.8, so the scale still has to be
        // applied when the word is drawn.
        QVERIFY(near(narrow->letterX[1], 36.8, 1e-9));

        const std::optional<SplashWordmark::Layout> wide = SplashWordmark::arrange(letters, 48, 40, 1000);
        QVERIFY(wide);
        // The canvas would allow 860 for a word of 324.4, but the scale stops at 1: the word is
        // shrunk to fit and not enlarged.
        QCOMPARE(wide->scale, 1.0);
        QCOMPARE(wide->drawnWidth, wide->width);

        // Without letters, or with letters and gaps of zero width, there is no width to divide by.
        // The result is then empty instead of an infinite scale.
        QVERIFY(!SplashWordmark::arrange({}, 48, 40, 300));
        QVERIFY(!SplashWordmark::arrange(QList<double>(9, 0.0), 48, 0, 300));
    }

    // The system font measures the name: nine letters, tallest first, fitted to the phone.
    void wordmarkOfAPhone()
    {
        // Letter widths depend on the installed font, so only the count, the font size of 0.106 ×
        // 390 = 41.34 and the limits are checked, not exact positions.
        const std::optional<SplashWordmark::Layout> phone = SplashWordmark::layout(SplashMetrics::forSize(390, 844));
        QVERIFY(phone);
        QCOMPARE(phone->letterX.size(), 9);
        QVERIFY(near(phone->fontSize, 0.106 * 390, 1e-9));
        QVERIFY(phone->height > 0);
        QVERIFY(phone->drawnWidth <= 0.86 * 390 + 1e-9);
    }

    // The limit is 0.88 × 390 = 343.2. A tagline of exactly that width keeps its size, one twice
    // as wide is halved, and one without width gets no scale because there is nothing to draw.
    void taglineFitsTheCanvas_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("scale");
        QTest::newRow("short") << 200.0 << true << 1.0;
        QTest::newRow("exactly 88 %") << 0.88 * 390 << true << 1.0;
        QTest::newRow("too wide") << 2 * 0.88 * 390 << true << 0.5;
        QTest::newRow("empty") << 0.0 << false << 0.0;
    }

    void taglineFitsTheCanvas()
    {
        QFETCH(double, width);
        QFETCH(bool, drawn);
        QFETCH(double, scale);
        const std::optional<double> fit = SplashWordmark::taglineScale(width, 390);
        QCOMPARE(fit.has_value(), drawn);
        if (drawn)
            QVERIFY(near(*fit, scale, 1e-12));
    }

    // No underline exists up to 0.4. It then grows to a half length of 0.3 × 300 = 90 on each side
    // of the centre by 0.6 and keeps that length to the end.
    void underlineGrowsFromTheCentre()
    {
        QVERIFY(!SplashWordmark::underlineHalfLength(0.4, 300));
        const std::optional<double> halfWay = SplashWordmark::underlineHalfLength(0.5, 300);
        QVERIFY(halfWay && *halfWay > 0 && *halfWay < 90);
        QVERIFY(near(*SplashWordmark::underlineHalfLength(0.6, 300), 90, 1e-9));
        QVERIFY(near(*SplashWordmark::underlineHalfLength(1, 300), 90, 1e-9));
    }

    // The sheen redraws only the letters near it, sweeping from the first to the last.
    void sheenSweepsAcrossTheWord()
    {
        // The layout is used without a check; wordmarkOfAPhone() covers that it exists for this
        // size.
        const SplashWordmark::Layout word = *SplashWordmark::layout(SplashMetrics::forSize(390, 844));
        // Unlike the shooting star's window, this one leaves out both ends: at exactly 0.58 and
        // 0.86 there is no sheen. The probes below therefore sit just inside, at 0.5801 and
        // 0.8599.
        QVERIFY(!SplashWordmark::sheenCenter(0.58, word));
        QVERIFY(!SplashWordmark::sheenCenter(0.86, word));
        const auto touched = [&](double p) {
            QList<int> letters;
            // Only valid for progress strictly between 0.58 and 0.86, since the centre is empty
            // elsewhere.
            const double centre = *SplashWordmark::sheenCenter(p, word);
            for (int i = 0; i < 9; ++i) {
                if (SplashWordmark::sheenTouches(word, i, centre))
                    letters.append(i);
            }
            return letters;
        };
        QCOMPARE(touched(0.5801), QList<int>({0}));
        // 0.72 is the middle of the sweep, so the middle letter, index 4 of 0 to 8, must be lit.
        // Which neighbours are lit with it depends on the font, so only a proper part of the word
        // is asked for.
        const QList<int> middle = touched(0.72);
        QVERIFY(!middle.isEmpty() && middle.size() < 9);
        QVERIFY(middle.contains(4));
        QCOMPARE(touched(0.8599), QList<int>({8}));
    }

    // All three run in a straight line with the speed: spokes 0.85 − 0.55 × speed, blur 0.14 ×
    // speed, trail 8 + 110 × speed. At half speed that gives 0.575, 0.07 and 63, so the spokes
    // fade as the blur comes in.
    void wheelsAndTrailFollowTheMotion_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("spokes");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("trail");
        QTest::newRow("standing") << 0.0 << 0.85 << 0.0 << 8.0;
        QTest::newRow("half") << 0.5 << 0.575 << 0.07 << 63.0;
        QTest::newRow("full") << 1.0 << 0.3 << 0.14 << 118.0;
    }

    void wheelsAndTrailFollowTheMotion()
    {
        QFETCH(double, speed);
        QFETCH(double, spokes);
        QFETCH(double, blur);
        QFETCH(double, trail);
        QVERIFY(near(SplashMoped::spokeOpacity(speed), spokes, 1e-12));
        QVERIFY(near(SplashMoped::blurOpacity(speed), blur, 1e-12));
        QVERIFY(near(SplashMoped::trailLength(speed), trail, 1e-12));
    }

    // One wheel circumference turns the wheel once round, counter-clockwise.
    void wheelsRollWithTheDistance()
    {
        const double u = 2.475;
        QCOMPARE(SplashMoped::wheelDegrees(0, u), 0.0);
        QCOMPARE(SplashMoped::bob(0, u), 0.0);
        // The wheel has a radius of 12 units, so one turn takes 2π × 12 × 2.475, about 186.6
        // points. The angle is negative because the moped rolls to the left.
        QVERIFY(near(SplashMoped::wheelDegrees(2 * M_PI * 12 * u, u), -360, 1e-9));
        // The bobbing stays within 0.26 units, about 0.64 points here, however far the moped has
        // travelled.
        QVERIFY(std::abs(SplashMoped::bob(1000, u)) <= 0.26 * u);
    }

    void dustStaysInTheBeam()
    {
        const double u = 2.475;
        const SplashMoped::Mote first = SplashMoped::mote(0, 0, u, 0);
        QCOMPARE(first.ahead, 6.0);
        // The centre is in units, not points, and x is negative because the beam points left. The
        // offset from the axis grows with the distance: 0.3 × (3 + 0.4 × 6) = 1.62, upwards on
        // screen.
        QCOMPARE(first.center, QPointF(-6, -0.3 * (3 + 0.4 * 6)));
        // The step of 7.3 points is about 2.9 units and does not divide the beam's length evenly,
        // so the specks are met at many different places in the beam.
        for (double distance = 0; distance < 2000; distance += 7.3) {
            for (int i = 0; i < SplashMoped::moteCount; ++i) {
                const SplashMoped::Mote mote = SplashMoped::mote(i, distance, u, distance / 100);
                QVERIFY(mote.ahead >= 6 && mote.ahead < 64);
                // The ceiling is 0.55 × (1 − 6 / 70), about 0.503, the value at the near end of
                // the beam; the 1e-12 allows for rounding.
                QVERIFY(mote.opacity >= 0 && mote.opacity <= 0.55 * (1 - 6.0 / 70) + 1e-12);
            }
        }
        // Specks come nearer as the moped travels; one that drifts past the near end comes back at
        // the far end.
        QVERIFY(near(SplashMoped::mote(0, 32 * u, u, 0).ahead, 35, 1e-9));
        // The speck starts exactly at the near end, 6, so the slightest movement takes it past
        // that end and puts it just below 64.
        QVERIFY(SplashMoped::mote(0, 1e-6, u, 0).ahead > 63.9);
    }
};

QUILLMERE_TEST_MAIN(SplashSceneTest)
#include "SplashSceneTest.moc"
