#include "JpegDownscale.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::optional<QByteArray> downscaledJPEG(const QImage &image, JpegDownscale limits)
{
    if (image.isNull() || limits.maxLongSide < 1)
        return std::nullopt;
    const int longSide = std::max(image.width(), image.height());
    const double factor = std::min(double(limits.maxLongSide) / longSide, 1.0);
    const QSize size(std::max(1, int(std::lround(image.width() * factor))),
                     std::max(1, int(std::lround(image.height() * factor))));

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
