#pragma once

#include <QByteArray>
#include <QImage>

// Decodes picture bytes as a raster image (PNG, JPEG, GIF, WebP or BMP, judged by the bytes alone,
// its orientation tag applied), allocating no picture larger than `allocationLimitMiB` once
// decoded; a null image for anything else (a vector format may pull in other files). Any thread.
QImage decodeRasterImage(const QByteArray &bytes, int allocationLimitMiB);
