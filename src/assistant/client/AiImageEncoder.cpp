/*
 * Shrinks a picture and compresses it until it fits the byte limit. encode() decodes the data,
 * redraws the image once at targetSize() and then tries falling qualities through the writer,
 * returning the first result that is small enough as base64. A failed decode or a run through all
 * qualities without success gives no value.
 */
#include "AiImageEncoder.h"

#include "media/RasterImageDecoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QImage redrawnForAssistant(const QImage &image, QSize target)
{
    // RGB32 has no alpha, and a new QImage starts with undefined pixels, so the white fill must
    // come before drawing.
    QImage canvas(target, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), target), image);
    painter.end();
    return canvas;
}

} // namespace

std::optional<QString> AiImageEncoder::encode(const QByteArray &data)
{
    return encode(data, &AiImageEncoder::qtJpeg);
}

std::optional<QString> AiImageEncoder::encode(const QByteArray &data, const JpegWriter &writer)
{
    const QImage image = decode(data);
    if (image.isNull())
        return std::nullopt;
    const QImage redrawn = redrawnForAssistant(image, targetSize(image.size()));
    // Each attempt starts from the same redrawn image, so losses do not add up. A writer that
    // fails at one quality just moves on to the next.
    for (int quality = firstQuality; quality >= lastQuality; quality -= qualityStep) {
        const std::optional<QByteArray> jpeg = writer(redrawn, quality);
        if (jpeg && jpeg->size() <= maxJpegBytes)
            return QString::fromLatin1(jpeg->toBase64());
    }
    return std::nullopt;
}

QImage AiImageEncoder::decode(const QByteArray &data)
{
    return decodeRasterImage(data, allocationLimitMiB);
}

QSize AiImageEncoder::targetSize(QSize size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= 0)
        return {1, 1};
    // A 4000 x 3000 photo gets the factor 0.32 and becomes 1280 x 960. At 10000 x 2 the short side
    // would round from 0.256 to 0, so it is raised to 1.
    const double factor = std::min(double(maxLongSide) / double(longer), 1.0);
    // std::lround rounds halves away from zero.
    const auto side = [factor](int length) { return std::max(1, int(std::lround(double(length) * factor))); };
    return {side(size.width()), side(size.height())};
}

std::optional<QByteArray> AiImageEncoder::qtJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}
