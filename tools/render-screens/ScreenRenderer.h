#pragma once

#include "ContrastProbe.h"
#include "ScreenRegistry.h"

#include <QImage>
#include <QList>
#include <QString>

#include <utility>

// A text drawn shortened with an ellipsis.
struct ElidedText
{
    QString text;
    // The text is the label of a button (an item whose accessible role is a button, or inside one).
    bool inButton = false;
};

// What one drawing of a screen gave.
struct RenderOutcome
{
    // Null when the screen could not be drawn.
    QImage image;
    // The visible texts drawn elided, in the item tree's order.
    QList<ElidedText> elided;
    // Some content lies beyond the screen's height: the screen scrolls.
    bool scrolls = false;
    // The switches and tab-bar labels on the picture, measured against what lies around them.
    QList<MeasuredContrast> contrasts;
};

// Draws one registered screen offscreen with the software renderer, on a fresh test platform set
// to the given language and appearance, and to the palette the renderer was made with.
class ScreenRenderer
{
public:
    // `palette` is a palette's raw value ("summer"), stored as the rider's choice on each picture's
    // platform; empty leaves the app's default.
    explicit ScreenRenderer(QString palette = {}) : m_palette(std::move(palette)) {}

    enum class Height {
        // The screen's own size.
        Screen,
        // Tall enough for everything its scrolling views hold, so nothing below the fold is missed.
        FullContent,
    };

    // The picture, or a null image with `error` set.
    RenderOutcome render(const ScreenEntry &entry, const QString &language, bool dark, Height height, QString *error);

    QString palette() const { return m_palette; }

private:
    QString m_palette;
};
