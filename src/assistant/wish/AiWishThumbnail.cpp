/*
 * Holds a picture and a corner radius and has them painted over the item's full size; a changed
 * value is announced and requests a repaint.
 */
#include "AiWishThumbnail.h"

#include "components/RoundedCachedPicture.h"

AiWishThumbnail::AiWishThumbnail(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AiWishThumbnail::setImage(const QImage &image)
{
    // QImage compares contents, so an equal copy causes no repaint either.
    if (m_image == image)
        return;
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void AiWishThumbnail::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void AiWishThumbnail::paint(QPainter *painter)
{
    RoundedCachedPicture::paintFilled(painter, m_image, QSizeF(width(), height()), m_radius);
}
