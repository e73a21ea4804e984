/*
 * Sets the byte limit for picked photos and turns a decoded one into a PNG small enough for a
 * sticker.
 */
#include "StickerPhoto.h"

#include <QBuffer>

namespace StickerPhoto {

PhotoLimits limits()
{
    PhotoLimits limits;
    limits.maxBytes = maxBytes;
    return limits;
}

std::optional<QByteArray> pngThumbnail(const QImage &photo)
{
    if (photo.isNull())
        return std::nullopt;
    QImage image = photo;
    // The longer side decides: 4000 x 3000 becomes 512 x 384.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!image.save(&output, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace StickerPhoto
