/*
 * Shapes the letters once as outlines, places them in word units and paints glow, letters, sheen,
 * underline and tagline as functions of p. draw() gets its positions from layout(), which scales
 * the cached letter measures to the frame's font size and passes them to arrange(). Helpers that
 * return none make draw() skip the layer or stop. Word units reach the canvas through the
 * painter's translation and Layout::scale, so code after that block's restore() works in canvas
 * units again.
 */
#include "SplashWordmark.h"

#include "SplashPaint.h"
#include "SplashPalette.h"
#include "theme/AppColor.h"
#include "theme/TextStyles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace SplashPaint;
using SplashPalette::color;

namespace {

// Letters are shaped once at this pixel size and scaled to the frame's font size.
constexpr int referenceSize = 100;

double unit(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

// Fast at first, then settling: t = 0.5 already gives 0.875.
double easeOut(double t)
{
    t = unit(t);
    return 1 - std::pow(1 - t, 3);
}

// Slow at both ends: t = 0.25 gives about 0.16 and t = 0.5 gives 0.5.
double smoothstep(double t)
{
    t = unit(t);
    return t * t * (3 - 2 * t);
}

QColor cyan(double opacity)
{
    return color(AppColor::cyan().light.rgb, opacity);
}

QColor volt(double opacity)
{
    return color(AppColor::volt().light.rgb, opacity);
}

// All measures are at the reference size; multiply by fontSize / referenceSize before mixing them
// with layout values.
struct Letter
{
    QPainterPath outline; // top-left corner of the letter's line box at the origin
    double advance = 0;
    double height = 0;
};

// The nine letters at the reference size, shaped on first use.
const QList<Letter> &letters()
{
    // Built on the first call, not at program load, because fonts need a running QGuiApplication.
    // The shapes then stay for the life of the process.
    static const QList<Letter> shaped = [] {
        QFont font;
        font.setPixelSize(referenceSize);
        font.setWeight(QFont::Black);
        const QFontMetricsF metrics(font);
        QList<Letter> result;
        for (const QChar c : QString::fromLatin1(SplashWordmark::name)) {
            Letter letter;
            // addText() takes the baseline, so the ascent moves the top of the line box to y = 0.
            letter.outline.addText(0, metrics.ascent(), font, QString(c));
            letter.advance = metrics.horizontalAdvance(c);
            letter.height = metrics.height();
            result.append(letter);
        }
        return result;
    }();
    return shaped;
}

QFont taglineFont()
{
    QFont font;
    font.setPixelSize(int(QMFont::footnote));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

namespace SplashWordmark {

std::optional<Layout> layout(const SplashMetrics &metrics)
{
    // A base of 400 gives a font size of 42.4 and a factor of 0.424 for the reference measures.
    const double fontSize = 0.106 * metrics.base;
    const double toFont = fontSize / referenceSize;
    QList<double> widths;
    double height = 0;
    for (const Letter &letter : letters()) {
        widths.append(letter.advance * toFont);
        height = std::max(height, letter.height * toFont);
    }
    return arrange(widths, height, fontSize, metrics.w);
}

std::optional<Layout> arrange(const QList<double> &letterWidths, double letterHeight, double fontSize,
                              double canvasWidth)
{
    Layout result;
    result.fontSize = fontSize;
    result.height = letterHeight;
    const double gap = 0.17 * fontSize;
    double x = 0;
    for (const double width : letterWidths) {
        result.letterX.append(x);
        result.letterWidths.append(width);
        x += width + gap;
    }
    // The loop leaves one gap too many after the last letter. Widths 30 and 40 at font size 100
    // start at 0 and 47, x ends at 104, and taking off the gap of 17 gives 87.
    result.width = letterWidths.isEmpty() ? 0 : x - gap;
    // This also keeps the division below from dividing by zero.
    if (result.width <= 0)
        return std::nullopt;
    // Only ever shrinks: a word 500 wide on a canvas of 400 gets 344 / 500 = 0.688, a narrow one
    // stays at 1.
    result.scale = std::min(0.86 * canvasWidth / result.width, 1.0);
    result.drawnWidth = result.width * result.scale;
    return result;
}

std::optional<double> taglineScale(double taglineWidth, double canvasWidth)
{
    if (taglineWidth <= 0)
        return std::nullopt;
    return std::min(0.88 * canvasWidth / taglineWidth, 1.0);
}

std::optional<double> underlineHalfLength(double p, double drawnWidth)
{
    const double grown = easeOut((p - 0.4) / 0.2);
    if (grown <= 0)
        return std::nullopt;
    return 0.3 * drawnWidth * grown;
}

std::optional<double> sheenCenter(double p, const Layout &layout)
{
    if (p <= 0.58 || p >= 0.86)
        return std::nullopt;
    const double n = unit((p - 0.58) / 0.28);
    const double s = 0.55 * layout.height;
    // The centre runs from -s to width + s, so the band enters and leaves from outside the word; p
    // = 0.72 puts it exactly in the middle. The half-width s must stay the same here, in
    // sheenTouches() and in draw().
    return (0.5 - 0.5 * std::cos(M_PI * n)) * (layout.width + 2 * s) - s;
}

bool sheenTouches(const Layout &layout, int index, double center)
{
    const double s = 0.55 * layout.height;
    const double x = layout.letterX.at(index);
    // With a height of 100, s is 55, so a letter at 200 that is 60 wide is touched by centres from
    // 145 to 315.
    return x - s <= center && center <= x + layout.letterWidths.at(index) + s;
}

void draw(QPainter &painter, const SplashMetrics &metrics, double p, const QString &tagline)
{
    const double appearance = smoothstep((p - 0.24) / 0.3);
    if (appearance <= 0)
        return;
    const std::optional<Layout> word = layout(metrics);
    if (!word)
        return;
    const double w = metrics.w;
    const double base = metrics.base;
    const double e = metrics.wordmarkCenterY;
    const double d = word->drawnWidth;
    const double halfHeight = word->height * word->scale / 2;
    const double toFont = word->fontSize / referenceSize;

    painter.save();
    painter.setOpacity(appearance);
    {
        // The inner block ends the life of `additive` before the painter's state is restored.
        Additive additive(painter);
        painter.translate(w / 2, e);
        // Flattens the round glow into an ellipse whose half-axes are 0.72 and about 0.24 of the
        // drawn width.
        painter.scale(1, 0.34);
        fillGlow(painter, {0, 0}, 0.72 * d, {{0, cyan(0.16)}, {0.5, volt(0.04)}, {1, volt(0)}});
    }
    painter.restore();

    painter.save();
    painter.translate((w - d) / 2, e - halfHeight);
    painter.scale(word->scale, word->scale);
    // Spans the whole word, so each letter shows its own slice of the gradient.
    const QLinearGradient shade = horizontalGradient(0, word->width, {{0, volt(1)}, {1, cyan(1)}});
    const auto placed = [&](int i, double dy) {
        // The outline is scaled first and moved second, so letterX and dy stay in word units.
        return QTransform::fromTranslate(word->letterX.at(i), dy).scale(toFont, toFont).map(letters().at(i).outline);
    };
    for (int i = 0; i < word->letterX.size(); ++i) {
        // Each letter starts 0.024 after the one before. The last of nine starts at 0.432 and
        // lands at 0.572, just before the sheen sets out at 0.58, which is why the sheen can use
        // dy = 0.
        const double rise = easeOut((p - (0.24 + 0.024 * i)) / 0.14);
        if (rise <= 0)
            continue;
        painter.setOpacity(rise);
        painter.fillPath(placed(i, 0.28 * word->height * (1 - rise)), shade);
    }
    if (const std::optional<double> center = sheenCenter(p, *word)) {
        const double s = 0.55 * word->height;
        QLinearGradient sheen(*center - s, 0, *center + s, 0.6 * s);
        sheen.setStops(gradientStops({{0, color(SplashPalette::white, 0)},
                                      {0.5, color(SplashPalette::white, 0.92)},
                                      {1, color(SplashPalette::white, 0)}}));
        painter.setOpacity(1);
        for (int i = 0; i < word->letterX.size(); ++i) {
            if (sheenTouches(*word, i, *center))
                painter.fillPath(placed(i, 0), sheen);
        }
    }
    painter.restore();

    const double y = e - halfHeight + word->height * word->scale + 0.012 * base;
    if (const std::optional<double> half = underlineHalfLength(p, d)) {
        // The gradient covers the final length from the start, so growth uncovers its colours
        // instead of stretching them.
        const QLinearGradient line = horizontalGradient(
            w / 2 - 0.3 * d, w / 2 + 0.3 * d, {{0, volt(0)}, {0.3, volt(1)}, {0.7, cyan(1)}, {1, cyan(0)}});
        strokeLine(painter, {w / 2 - *half, y}, {w / 2 + *half, y}, line, 0.0026 * base);
    }

    const double reveal = smoothstep((p - 0.44) / 0.16);
    if (reveal <= 0)
        return;
    const QFont font = taglineFont();
    const QFontMetricsF measure(font);
    const double taglineWidth = measure.horizontalAdvance(tagline);
    const std::optional<double> fit = taglineScale(taglineWidth, w);
    if (!fit)
        return;
    painter.save();
    painter.setOpacity(reveal);
    // Centres the fitted width and lets the text climb by 0.012 of the base as it fades in.
    painter.translate((w - taglineWidth * *fit) / 2, y + 0.022 * base + (1 - reveal) * 0.012 * base);
    painter.scale(*fit, *fit);
    painter.setFont(font);
    // The launch scene is always dark, so its text takes the dark appearance's colour.
    painter.setPen(AppColor::textSecondary().color(InterfaceStyle::Dark));
    painter.drawText(QPointF(0, measure.ascent()), tagline);
    painter.restore();
}

} // namespace SplashWordmark
