#pragma once

#include "SplashBackdrop.h"
#include "SplashMetrics.h"
#include "SplashMoped.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// Draws one frame of the launch scene. It lives as long as its view, so the scenery is generated
// only when the canvas size changes and the moped only once.
class SplashRenderer
{
public:
    // Draws the frame at `progress` (clamped to 0…1) on a canvas of `size`; a canvas without area
    // draws and builds nothing, and the first instant (all background) builds no scenery yet.
    void draw(QPainter &painter, QSizeF size, double progress, const QString &tagline);

    // The layout and scenery of the last size drawn, none before the first frame that shows any.
    const std::optional<SplashMetrics> &metrics() const { return m_metrics; }
    const SplashBackdrop *backdrop() const { return m_backdrop.get(); }

private:
    QSizeF m_cachedSize{0, 0};
    std::optional<SplashMetrics> m_metrics;
    std::unique_ptr<SplashBackdrop> m_backdrop;
    SplashMoped m_moped;
};
