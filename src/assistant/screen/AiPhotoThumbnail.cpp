/*
 * Paints a picture into a rounded area of the item's size. Both setters store the value, signal it
 * and call update(), which schedules a repaint with the values held by then.
 */
#include "AiPhotoThumbnail.h"

#include "components/RoundedCachedPicture.h"

AiPhotoThumbnail::AiPhotoThumbnail(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void AiPhotoThumbnail::setImage(const QImage &image)
{
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void AiPhotoThumbnail::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void AiPhotoThumbnail::paint(QPainter *painter)
{
    paintRoundedFill(painter, m_image, QSizeF(width(), height()), m_radius);
}

#include "moc_AiPhotoThumbnail.cpp"
