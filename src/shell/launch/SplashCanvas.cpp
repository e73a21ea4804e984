#include "SplashCanvas.h"

#include "SplashPalette.h"

#include <QPainter>

SplashCanvas::SplashCanvas(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Behind the frame, and all there is before the canvas has a size.
    setFillColor(SplashPalette::color(SplashPalette::background));
    setOpaquePainting(true);
}

void SplashCanvas::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void SplashCanvas::setTagline(const QString &tagline)
{
    if (m_tagline == tagline)
        return;
    m_tagline = tagline;
    Q_EMIT taglineChanged();
    update();
}

void SplashCanvas::paint(QPainter *painter)
{
    m_renderer.draw(*painter, size(), m_progress, m_tagline);
}

#include "moc_SplashCanvas.cpp"
