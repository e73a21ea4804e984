#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A picked photo's thumbnail (the chat's image strip, the weekly suggestion's screenshots): the
// picture filling the item (aspect ratio kept, overflow cut off, centred) inside rounded corners.
class AiPhotoThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The picture; a null image paints nothing.
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    // Corner radius in points; half the smaller side or more gives a circle.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit AiPhotoThumbnail(QQuickItem *parent = nullptr);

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
