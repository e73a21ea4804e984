/*
 * Computes the corners of a star-shaped polygon from a point count and an inner ratio. Both
 * setters share one change signal, sent only when the value differs. closedOutline() feeds the
 * stored values to the static vertices(), which depends on its arguments alone.
 */
#include "SealShape.h"

#include <QtMath>

void SealShape::setPoints(int points)
{
    if (m_points == points)
        return;
    m_points = points;
    Q_EMIT shapeChanged();
}

void SealShape::setInnerRatio(double ratio)
{
    if (m_innerRatio == ratio)
        return;
    m_innerRatio = ratio;
    Q_EMIT shapeChanged();
}

QList<QPointF> SealShape::vertices(const QRectF &rect, int points, double innerRatio)
{
    QList<QPointF> corners;
    if (points <= 0)
        return corners;
    const QPointF centre = rect.center();
    const double outer = qMin(rect.width(), rect.height()) / 2;
    // Half the angle between two tips, as an inner corner sits midway: 5 points give 36-degree
    // steps and 10 corners.
    const double step = M_PI / points;
    corners.reserve(2 * points);
    for (int i = 0; i < 2 * points; ++i) {
        // y grows downwards, so starting at -π/2 puts the first tip at the top and runs clockwise.
        const double angle = i * step - M_PI / 2;
        const double radius = i % 2 == 0 ? outer : outer * innerRatio;
        corners.append({centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle)});
    }
    return corners;
}

QList<QPointF> SealShape::closedOutline(const QRectF &rect) const
{
    QList<QPointF> outline = vertices(rect, m_points, m_innerRatio);
    // first() needs a non-empty list, and zero or negative points yield an empty one.
    if (!outline.isEmpty())
        outline.append(outline.first());
    return outline;
}

#include "moc_SealShape.cpp"
