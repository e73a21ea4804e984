#include "StickerPhoto.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace StickerPhoto {

std::optional<QByteArray> pngThumbnail(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > maxBytes)
        return std::nullopt;
    QBuffer input;
    input.setData(data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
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
