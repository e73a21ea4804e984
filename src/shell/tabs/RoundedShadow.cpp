/*
 * Paints a blurred rounded-rectangle shadow with a hole where the rectangle lies, and keeps the
 * finished picture between paints. roundedShadowPicture() draws a coverage mask in device pixels,
 * blurs it, trims a plain field of colour with it and then cuts out the unshifted shape. Changed
 * properties or sizes discard the picture through reshape(), and the next paint() makes it again.
 */
#include "RoundedShadow.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a box blur of `radius` pixels over the alpha picture `alpha`, along its rows
// (`horizontal`) or its columns; outside the picture counts as transparent.
void boxBlurPass(QImage &alpha, int radius, bool horizontal)
{
    const int lines = horizontal ? alpha.height() : alpha.width();
    const int length = horizontal ? alpha.width() : alpha.height();
    const int window = 2 * radius + 1;
    // Holds the line's old values, which later windows still need after the picture has been
    // overwritten.
    std::vector<int> line(size_t(length), 0);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> uchar & {
            return horizontal ? alpha.scanLine(l)[i] : alpha.scanLine(i)[l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += line[size_t(i + radius)];
            if (i - radius - 1 >= 0)
                sum -= line[size_t(i - radius - 1)];
            // Half the window is added to round to the nearest value. The divisor stays the full
            // window at the edges too, which is what makes the outside count as transparent.
            at(i) = uchar((sum + window / 2) / window);
        }
    }
}

} // namespace

QImage roundedShadowPicture(const QSizeF &size, qreal scale, qreal margin, qreal radius, qreal blur, qreal offsetY,
                            const QColor &color)
{
    // Rounded up so that a partial last pixel is kept: 10.25 points at scale 2 give 21 pixels.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    if (pixels.isEmpty() || scale <= 0)
        return {};
    const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(margin, margin, -margin, -margin);
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The inner scope ends this painter before the blur writes to the same image.
        QPainter painter(&alpha);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape.translated(0, offsetY), radius, radius);
    }
    // Three box blurs come close to a Gaussian blur; a canvas's shadowBlur of b is one of standard
    // deviation b / 2, which boxes of this size give.
    const double sigma = blur * scale / 2;
    // Three boxes of width w have the variance (w * w - 1) / 4 together; solved for w = 2 * radius
    // + 1 this gives the line below. A blur of 20 at scale 2 has sigma 20, w of about 40.01 and a
    // radius of 20. A result of 0 leaves the shape unblurred.
    const int boxRadius = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (boxRadius > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(alpha, boxRadius, true);
            boxBlurPass(alpha, boxRadius, false);
        }
    }
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    QPainter painter(&picture);
    // Keeps the colour in proportion to the mask. The mask is already in device pixels, so it is
    // drawn before the painter is scaled.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, alpha);
    // Erases the rectangle at its own place, without `offsetY`, so only the shadow around it
    // remains.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(shape, radius, radius);
    painter.end();
    // Set after painting, because QPainter would otherwise apply the ratio on top of the explicit
    // scale.
    picture.setDevicePixelRatio(scale);
    return picture;
}

RoundedShadow::RoundedShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &RoundedShadow::reshape);
    connect(this, &QQuickItem::heightChanged, this, &RoundedShadow::reshape);
}

void RoundedShadow::reshape()
{
    // A null picture marks it as out of date; several changes before the next paint cost only one
    // new picture.
    m_picture = QImage();
    update();
}

void RoundedShadow::setMargin(qreal margin)
{
    // An equal value stops here, as in the other setters, so it neither discards the picture nor
    // signals a change.
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    reshape();
    Q_EMIT shapeChanged();
}

void RoundedShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    reshape();
    Q_EMIT shapeChanged();
}

void RoundedShadow::setBlur(qreal blur)
{
    if (qFuzzyCompare(m_blur, blur))
        return;
    m_blur = blur;
    reshape();
    Q_EMIT shapeChanged();
}

void RoundedShadow::setOffsetY(qreal offsetY)
{
    if (qFuzzyCompare(m_offsetY, offsetY))
        return;
    m_offsetY = offsetY;
    reshape();
    Q_EMIT shapeChanged();
}

void RoundedShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    reshape();
    Q_EMIT shapeChanged();
}

void RoundedShadow::paint(QPainter *painter)
{
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The ratio is compared too, so the picture is made again when the window's pixel ratio
    // changes.
    if (m_picture.isNull() || !qFuzzyCompare(m_picture.devicePixelRatio(), scale))
        m_picture = roundedShadowPicture(QSizeF(width(), height()), scale, m_margin, m_radius, m_blur, m_offsetY, m_color);
    // The picture stays null for an item without area, and nothing is drawn.
    if (!m_picture.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_picture);
}
