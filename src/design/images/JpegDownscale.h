#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

class QIODevice;

// A picture prepared for upload: the whole image redrawn at most `maxLongSide` pixels on its longer
// side (never enlarged) and encoded as JPEG at `quality` (0 to 100). A picture that already fits is
// still redrawn and re-encoded, so what leaves the device is always a fresh baseline JPEG without
// the original's metadata. Any thread may call it.
struct JpegDownscale
{
    int maxLongSide = 0;
    int quality = 80;
};

// The JPEG of `image`; none when the image is empty or cannot be encoded.
std::optional<QByteArray> downscaledJPEG(const QImage &image, JpegDownscale limits);

// As above for encoded picture data (any format Qt reads, the orientation tag applied), from memory
// or read from an open device (a picked file is decoded without being read whole first); none when
// the data is no picture.
std::optional<QByteArray> downscaledJPEG(const QByteArray &encoded, JpegDownscale limits);
std::optional<QByteArray> downscaledJPEG(QIODevice &device, JpegDownscale limits);
