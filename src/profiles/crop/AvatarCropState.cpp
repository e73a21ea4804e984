/*
 * Keeps the crop's zoom and shift in two versions: the current one, which is drawn, and the
 * committed one, from which a gesture starts. drag() and pinch() work out the current values
 * afresh from the committed ones at each step, and endDrag() and endPinch() commit them. Every
 * change emits geometryChanged(), on which AvatarCropPhoto repaints. While encoding, gestures
 * change nothing.
 */
#include "AvatarCropState.h"

#include "AvatarCropGeometry.h"

#include <QPainter>

AvatarCropState::AvatarCropState(QImage photo, QObject *parent) : QObject(parent), m_photo(std::move(photo)) {}

void AvatarCropState::setCropSide(double side)
{
    const double bounded = std::max(side, 1.0);
    if (qFuzzyCompare(bounded, m_cropSide))
        return;
    m_cropSide = bounded;
    // The same zoom covers a new square too, but the shift's room scales with it.
    m_offset = AvatarCropGeometry::clamped(m_offset, m_photo.deviceIndependentSize(), m_zoom, m_cropSide);
    // The committed shift is limited too, or the next drag would start from one the new square no
    // longer allows.
    m_committedOffset = AvatarCropGeometry::clamped(m_committedOffset, m_photo.deviceIndependentSize(), m_zoom, m_cropSide);
    Q_EMIT geometryChanged();
}

void AvatarCropState::fitTo(double width, double height)
{
    setCropSide(AvatarCropGeometry::cropSide(QSizeF(width, height)));
}

QRectF AvatarCropState::photoRect() const
{
    return AvatarCropGeometry::photoRect(m_photo.deviceIndependentSize(), m_zoom, m_offset, m_cropSide);
}

void AvatarCropState::setEncoding(bool encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    Q_EMIT encodingChanged();
}

void AvatarCropState::drag(QPointF translation)
{
    if (m_encoding)
        return;
    // The translation is the total since the drag began, so it is added to the committed shift:
    // from 10, steps of 5 and then 8 give 15 and 18, not 23.
    m_offset = AvatarCropGeometry::clamped(m_committedOffset + translation, m_photo.deviceIndependentSize(), m_zoom,
                                           m_cropSide);
    Q_EMIT geometryChanged();
}

void AvatarCropState::endDrag()
{
    m_committedOffset = m_offset;
}

void AvatarCropState::pinch(double scale)
{
    if (m_encoding)
        return;
    // From a committed zoom of 2, a scale of 1.5 gives 3; a scale of 4 would give 8 and is held at
    // 6.
    m_zoom = AvatarCropGeometry::boundedZoom(m_committedZoom * scale);
    // Limits the current shift, so what is lost by zooming out doesn't come back when the same
    // pinch zooms in again.
    m_offset = AvatarCropGeometry::clamped(m_offset, m_photo.deviceIndependentSize(), m_zoom, m_cropSide);
    Q_EMIT geometryChanged();
}

void AvatarCropState::endPinch()
{
    m_committedZoom = m_zoom;
    // The shift is committed as well, since a pinch may have reduced it.
    m_committedOffset = m_offset;
}

void AvatarCropState::zoomBy(double factor)
{
    if (m_encoding)
        return;
    const QSizeF photo = m_photo.deviceIndependentSize();
    // A wheel step has no end call, so it commits its zoom at once; otherwise the next step would
    // start from the old zoom.
    m_zoom = m_committedZoom = AvatarCropGeometry::boundedZoom(m_committedZoom * factor);
    m_offset = AvatarCropGeometry::clamped(m_offset, photo, m_zoom, m_cropSide);
    // Limited on its own rather than set to the current shift, so a drag under way still counts
    // from its start.
    m_committedOffset = AvatarCropGeometry::clamped(m_committedOffset, photo, m_zoom, m_cropSide);
    Q_EMIT geometryChanged();
}

QImage AvatarCropState::render() const
{
    return renderer()();
}

std::function<QImage()> AvatarCropState::renderer() const
{
    // Captured by value; the QImage copy shares its pixels until one side changes them, so this is
    // cheap even for a large photo.
    return [photo = m_photo, zoom = m_zoom, offset = m_offset, side = m_cropSide] {
        return AvatarCropGeometry::render(photo, zoom, offset, side);
    };
}

AvatarCropPhoto::AvatarCropPhoto(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setClip(true);
}

void AvatarCropPhoto::setCrop(AvatarCropState *crop)
{
    if (m_crop == crop)
        return;
    // Without this, a crop that was replaced would go on repainting the item.
    disconnect(m_geometryConnection);
    m_crop = crop;
    if (m_crop)
        m_geometryConnection = connect(m_crop, &AvatarCropState::geometryChanged, this, [this] { update(); });
    Q_EMIT cropChanged();
    update();
}

void AvatarCropPhoto::paint(QPainter *painter)
{
    // Also covers a crop deleted in the meantime, as the QPointer is then null.
    if (!m_crop)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_crop->photoRect(), m_crop->photo());
}

#include "moc_AvatarCropState.cpp"
