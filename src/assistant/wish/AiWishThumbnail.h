#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A picked screenshot's thumbnail: `image` fills the item (aspect ratio kept, overflow cut off,
// centred) inside rounded corners, which Qt Quick's own clipping cannot do without shaders.
class AiWishThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The picture; a null image paints nothing.
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    // Corner radius in points.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit AiWishThumbnail(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    qreal m_radius = 0;
};
