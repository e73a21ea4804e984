#pragma once

#include <QByteArray>
#include <QImage>

// Decodes picture bytes as a raster image (PNG, JPEG, GIF, WebP or BMP, judged by the bytes alone,
// its orientation tag applied), allocating no picture larger than `allocationLimitMiB` once
// decoded; a null image for anything else (a vector format may pull in other files). Any thread.
// A caller that keeps at most `keptLongSide` pixels on the picture's longer side (0: the whole
// picture) may get it from a decoder that shrinks while it decodes (JPEG, by halves down to an
// eighth): reduced by such a step, its longer side still at least `keptLongSide`, for the caller
// to scale the rest. The allocation limit applies to the whole picture all the same.
QImage decodeRasterImage(const QByteArray &bytes, int allocationLimitMiB, int keptLongSide = 0);
