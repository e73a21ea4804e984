#include "RasterImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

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

// What a whole picture of `size` in `format` takes, as QImage allocates it.
qint64 pictureBytes(QSize size, QImage::Format format)
{
    const int depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

// The size to decode `stored` at: the largest step of 1/2, 1/4 or 1/8 that keeps the longer side
// at least `keptLongSide`, or `stored` itself. Rounded down, so that the decoder's own step
// matches (it takes the ratio of whole numbers).
QSize reducedDecodingSize(QSize stored, int keptLongSide)
{
    const int longSide = std::max(stored.width(), stored.height());
    for (const int step : {8, 4, 2}) {
        if (longSide / step >= keptLongSide)
            return {std::max(1, stored.width() / step), std::max(1, stored.height() / step)};
    }
    return stored;
}

} // namespace

QImage decodeRasterImage(const QByteArray &bytes, int allocationLimitMiB, int keptLongSide)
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
    // Only JPEG's decoder shrinks as it decodes; others would decode whole and scale twice. The
    // stored size, before any orientation turn, is what the decoder scales.
    const QSize stored = reader.size();
    if (keptLongSide > 0 && (format == "jpeg" || format == "jpg") && stored.isValid()) {
        const QSize reduced = reducedDecodingSize(stored, keptLongSide);
        if (reduced != stored) {
            // A picture refused whole is refused reduced too: the limit judges the file, not the caller.
            if (allocationLimitMiB > 0 && pictureBytes(stored, reader.imageFormat()) > qint64(allocationLimitMiB) * 1024 * 1024)
                return {};
            reader.setScaledSize(reduced);
        }
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
