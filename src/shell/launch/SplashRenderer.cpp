/*
 * Composes one frame from back to front: sky, landscape, road, moped, foreground, wordmark, a
 * vignette and a fading cover of background colour. Progress alone drives the motion, while layout
 * and scenery are kept between calls until the canvas size changes.
 */
#include "SplashRenderer.h"

#include "SplashMopedPose.h"
#include "SplashPaint.h"
#include "SplashPalette.h"
#include "SplashTimeline.h"
#include "SplashWordmark.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using SplashPalette::color;

void SplashRenderer::draw(QPainter &painter, QSizeF size, double progress, const QString &tagline)
{
    const double w = size.width();
    const double h = size.height();
    // The negated comparisons also turn away a NaN size, which `w <= 0` would let through.
    if (!(w > 0) || !(h > 0))
        return;
    // NaN (a clock gone wrong) counts as the start.
    const double p = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    // The scene rises out of the background colour during its first 7 %.
    const double f = std::clamp(p / 0.07, 0.0, 1.0);
    // Smoothstep fade-out: p = 0.035 gives f = 0.5 and a half-opaque cover, and from p = 0.07 on
    // the cover is 0.
    const double cover = 1 - f * f * (3 - 2 * f);
    if (cover >= 1) {
        // Nothing of the scene shows through yet: the start's first frame waits for no scenery.
        painter.fillRect(QRectF(0, 0, w, h), color(SplashPalette::background));
        return;
    }
    // The backdrop is built from the metrics, so both are replaced together.
    if (m_cachedSize != size || !m_metrics || !m_backdrop) {
        m_metrics = SplashMetrics::forSize(w, h);
        m_backdrop = std::make_unique<SplashBackdrop>(*m_metrics);
        m_cachedSize = size;
    }
    const SplashMetrics &m = *m_metrics;

    SplashMopedPose pose;
    pose.centerX = m.mopedCenterX(p);
    pose.speed = m.speed(p);
    pose.pitchDegrees = SplashTimeline::pitchDegrees(p);
    // Seconds into the animation, matching the 3200 ms of SplashPlayback::durationMs: p = 0.5
    // gives 1.6.
    pose.time = 3.2 * p;
    const double scroll = m.scroll(p);
    // Scrolled distance plus the moped's own way left from its entry point: a scroll of 100 with
    // the centre 30 left of enterFromX gives 130.
    pose.distance = scroll + (m.enterFromX - pose.centerX);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_backdrop->drawSky(painter, pose.time, p);
    m_backdrop->drawLandscape(painter, scroll);
    m_backdrop->drawRoad(painter, scroll, pose.centerX);
    m_moped.drawRide(painter, m, pose);
    m_backdrop->drawForeground(painter, scroll);
    SplashWordmark::draw(painter, m, p, tagline);

    painter.fillRect(QRectF(0, 0, w, h),
                     [&] {
                         // Clear out to half the radius, then darkening. The corners lie at about
                         // 0.81 to 0.84 of the radius, so they reach an opacity of roughly 0.26 to
                         // 0.28, not the full 0.42.
                         QRadialGradient vignette(QPointF(0.5 * w, 0.52 * h), 0.62 * std::hypot(w, h));
                         vignette.setStops(SplashPaint::gradientStops({{0, color(SplashPalette::black, 0)},
                                                                       {0.5, color(SplashPalette::black, 0)},
                                                                       {1, color(SplashPalette::black, 0.42)}}));
                         return vignette;
                     }());

    if (cover > 0)
        painter.fillRect(QRectF(0, 0, w, h), color(SplashPalette::background, cover));
    painter.restore();
}
