#include "RasterImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool isAcceptedRasterFormat(const QByteArray &format)
{
    static const QByteArray accepted[] = {"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    for (const QByteArray &name : accepted) {
        if (format == name)
            return true;
    }
    return false;
}

} // namespace

QImage decodeRasterImage(const QByteArray &bytes, int allocationLimitMiB)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Judged by the bytes alone: a file name's suffix or a server's content type prove nothing.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isAcceptedRasterFormat(format))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(allocationLimitMiB);
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
