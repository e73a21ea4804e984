/*
 * Keeps m_image in step with the URL and the loaded flag: either setter stores its value, signals
 * it and calls refresh(), which takes the image from the shared cache or clears it, then schedules
 * a repaint. The radius affects only the drawing, so its setter skips the cache lookup. paint()
 * draws the image already held and never asks the cache.
 */
#include "RoundedCachedPicture.h"

#include "QMImageCache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

RoundedCachedPicture::RoundedCachedPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedCachedPicture::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    refresh();
}

void RoundedCachedPicture::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged();
    refresh();
}

void RoundedCachedPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedCachedPicture::refresh()
{
    // Read before m_image changes, since available() is derived from it: the signal fires when a
    // picture appears or goes, not when one replaces another.
    const bool wasAvailable = available();
    m_image = (m_loaded && !m_url.isEmpty()) ? QMImageCache::shared().cachedImage(m_url) : QImage();
    if (wasAvailable != available())
        Q_EMIT availableChanged();
    update();
}

void RoundedCachedPicture::paint(QPainter *painter)
{
    paintRoundedFill(painter, m_image, QSizeF(width(), height()), m_radius);
}

void paintRoundedFill(QPainter *painter, const QImage &image, const QSizeF &size, qreal radius)
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF bounds(QPointF(0, 0), size);
    // A radius above half the shorter side is capped: 30 on a 100 by 40 item becomes 20.
    const qreal corner = std::min({radius, size.width() / 2, size.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(bounds, corner, corner);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // Fill the item, keeping the picture's aspect ratio and cutting what overflows, centred. The
    // picture is the brush of the rounded shape rather than clipped by it: a clip path has hard,
    // stepped edges, a filled path smooth ones.
    const QSizeF picture = image.size();
    // The larger ratio covers both sides: a 400 by 200 picture in 100 by 100 gets scale 0.5, is
    // drawn 200 by 100 and starts at x = -50.
    const qreal scale = std::max(size.width() / picture.width(), size.height() / picture.height());
    const QSizeF drawn = picture * scale;
    QBrush brush(image);
    brush.setTransform(QTransform::fromTranslate((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2)
                           .scale(scale, scale));
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(shape);
}

#include "moc_RoundedCachedPicture.cpp"
