#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QRectF>

// The star-like outline of the verified seal: `points` outer tips at the radius of the rectangle's
// inscribed circle, alternating with inner corners at `innerRatio` of it, the first tip at the top,
// running clockwise on screen. A change of the fields is never animated.
class SealShape : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Number of outer tips; 0 (or less) draws nothing.
    Q_PROPERTY(int points READ points WRITE setPoints NOTIFY shapeChanged)
    // Radius of the inner corners as a fraction of the outer radius.
    Q_PROPERTY(double innerRatio READ innerRatio WRITE setInnerRatio NOTIFY shapeChanged)

public:
    using QObject::QObject;

    int points() const { return m_points; }
    void setPoints(int points);
    double innerRatio() const { return m_innerRatio; }
    void setInnerRatio(double ratio);

    // The 2 × points corners of the outline in `rect`, tip first; empty for no points.
    static QList<QPointF> vertices(const QRectF &rect, int points, double innerRatio);
    // The corners with the first repeated at the end, as a closed polyline for a Shape.
    Q_INVOKABLE QList<QPointF> closedOutline(const QRectF &rect) const;

Q_SIGNALS:
    void shapeChanged();

private:
    int m_points = 0;
    double m_innerRatio = 1.0;
};
