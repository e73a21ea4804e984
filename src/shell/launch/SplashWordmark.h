#pragma once

#include "SplashMetrics.h"

#include <QList>
#include <QString>

#include <optional>

class QPainter;

// The product's name in the sky of the launch scene: a glow rises behind it, the letters rise into
// place one after another in a volt-to-cyan gradient, a sheen sweeps across them, an underline
// grows from the centre and the tagline fades in below. The letters are text in the system font,
// measured as they are drawn; nothing of the name is stored as geometry.
namespace SplashWordmark {

// Where the letters go, in the word's own units (the font's points) before it is fitted.
struct Layout
{
    double fontSize = 0;
    // Left edge and width of each letter.
    QList<double> letterX;
    QList<double> letterWidths;
    // The whole word, gaps included, and its tallest letter.
    double width = 0;
    double height = 0;
    // The fit to the canvas (at most 1) and the word's drawn width.
    double scale = 0;
    double drawnWidth = 0;
};

inline constexpr char name[] = "QUILLMERE";

// The layout for `metrics` with the letters as the system font measures them; none when the
// word has no width (no font to measure with).
std::optional<Layout> layout(const SplashMetrics &metrics);
// Letters of these widths and this height, set in a font of `fontSize` with gaps of 0.17 of it,
// fitted into 86 % of a canvas `canvasWidth` wide; none when the word has no width.
std::optional<Layout> arrange(const QList<double> &letterWidths, double letterHeight, double fontSize,
                              double canvasWidth);
// The scale that fits a tagline `taglineWidth` wide into 88 % of the canvas (at most 1); none for
// a tagline without width, which is not drawn.
std::optional<double> taglineScale(double taglineWidth, double canvasWidth);
// Half the underline's length at progress p for a word drawn `drawnWidth` wide; none before it starts.
std::optional<double> underlineHalfLength(double p, double drawnWidth);
// The sheen's centre in word units at progress p, or none while it is not sweeping.
std::optional<double> sheenCenter(double p, const Layout &layout);
// Whether letter `index` lies near enough to the sheen at `center` to be redrawn with it.
bool sheenTouches(const Layout &layout, int index, double center);

// Draws the wordmark for progress p; nothing at all before p = 0.24.
void draw(QPainter &painter, const SplashMetrics &metrics, double p, const QString &tagline);

} // namespace SplashWordmark
