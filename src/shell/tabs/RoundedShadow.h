#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The soft shadow of a rounded rectangle that lies `margin` points inside the item on every side:
// the rectangle's shape, moved `offsetY` down, blurred by `blur` points (as a canvas's shadowBlur)
// in `color`, and cut away where the rectangle itself lies, so a translucent surface over it shows
// what is behind it and not its own shadow. The picture is made once for each size, on the thread
// that paints the item, and kept.
//
//     RoundedShadow { x: bar.x - margin; width: bar.width + 2 * margin; margin: 24; radius: 30; ... }
class RoundedShadow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)

public:
    explicit RoundedShadow(QQuickItem *parent = nullptr);

    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offsetY);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    // The picture is made again at the next paint.
    void reshape();

    qreal m_margin = 0;
    qreal m_radius = 0;
    qreal m_blur = 0;
    qreal m_offsetY = 0;
    QColor m_color = Qt::black;
    QImage m_picture;
};

// The shadow's picture at `scale` pixels a point for an item of `size` points (see RoundedShadow).
QImage roundedShadowPicture(const QSizeF &size, qreal scale, qreal margin, qreal radius, qreal blur, qreal offsetY,
                            const QColor &color);
