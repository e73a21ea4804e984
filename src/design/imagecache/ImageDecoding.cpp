/*
 * Passes the bytes and the memory bound unchanged to the shared raster decoder.
 */
#include "ImageDecoding.h"

#include "media/RasterImageDecoding.h"

QImage decodeImage(const QByteArray &bytes, int allocationLimitMiB)
{
    return decodeRasterImage(bytes, allocationLimitMiB);
}
