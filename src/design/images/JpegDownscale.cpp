#include "JpegDownscale.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// `stored` scaled so that its longer side is at most `maxLongSide`; never enlarged.
QSize downscaledSize(QSize stored, int maxLongSide)
{
    const int longSide = std::max(stored.width(), stored.height());
    const double factor = std::min(double(maxLongSide) / longSide, 1.0);
    return {std::max(1, int(std::lround(stored.width() * factor))), std::max(1, int(std::lround(stored.height() * factor)))};
}

} // namespace

std::optional<QByteArray> downscaledJPEG(const QImage &image, JpegDownscale limits)
{
    if (image.isNull() || limits.maxLongSide < 1)
        return std::nullopt;
    const QSize size = downscaledSize(image.size(), limits.maxLongSide);

    // Drawn onto white: JPEG has no transparency, and a transparent corner must not turn black.
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(limits.quality, 0, 100));
    if (!writer.write(bitmap))
        return std::nullopt;
    return jpeg;
}

std::optional<QByteArray> downscaledJPEG(QIODevice &device, JpegDownscale limits)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // A JPEG decoder can shrink while it decodes, which costs a fraction of decoding the whole
    // picture and scaling it afterwards. The size is the stored one, before any orientation turn.
    const QSize stored = reader.size();
    if (limits.maxLongSide >= 1 && stored.isValid() && std::max(stored.width(), stored.height()) > limits.maxLongSide)
        reader.setScaledSize(downscaledSize(stored, limits.maxLongSide));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return downscaledJPEG(image, limits);
}

std::optional<QByteArray> downscaledJPEG(const QByteArray &encoded, JpegDownscale limits)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    return downscaledJPEG(buffer, limits);
}
