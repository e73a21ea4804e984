#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Turns a picked photo into the small JPEG the assistant's server functions take: the whole image
// redrawn at most 1280 pixels on its longer side (never enlarged; transparency on white), encoded as
// JPEG at the qualities 82, 72, 62, 52, 42 and 32 in turn until one encoding is at most 1,400,000
// bytes, as standard base64 text. Synchronous; any thread may call it.
class AiImageEncoder
{
public:
    static constexpr int maxLongSide = 1280;
    static constexpr qint64 maxJpegBytes = 1'400'000;
    static constexpr int firstQuality = 82;
    static constexpr int lastQuality = 32;
    static constexpr int qualityStep = 10;
    // The largest decoded photo; a 48-megapixel photo takes 183 MiB.
    static constexpr int allocationLimitMiB = 256;

    // Encodes `image` at `quality` (0 to 100); none when that encoding fails.
    using JpegWriter = std::function<std::optional<QByteArray>(const QImage &image, int quality)>;

    // The base64 JPEG text of `data`; none when the data is no readable picture or no quality brings
    // it down to maxJpegBytes.
    static std::optional<QString> encode(const QByteArray &data);
    // As above, with the JPEG encoding done by `writer` (tests script its sizes).
    static std::optional<QString> encode(const QByteArray &data, const JpegWriter &writer);

    // The picture in `data` (raster formats only, orientation applied); null when it is none.
    static QImage decode(const QByteArray &data);
    // The size an image of `size` is redrawn at: scaled by min(1280 / longer side, 1), each side
    // rounded half away from zero and at least 1.
    static QSize targetSize(QSize size);
    // Qt's own JPEG encoding.
    static std::optional<QByteArray> qtJpeg(const QImage &image, int quality);
};
