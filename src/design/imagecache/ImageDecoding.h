#pragma once

#include <QByteArray>
#include <QImage>

// Decodes downloaded or stored bytes as a picture, or returns a null image. Only raster formats are
// accepted (a vector format may pull in other files), and no image larger than
// `allocationLimitMiB` once decoded is allocated. Safe on any thread.
QImage decodeImage(const QByteArray &bytes, int allocationLimitMiB);
