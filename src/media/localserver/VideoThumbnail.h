#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The still picture of a movie: its first frame, scaled to fit `maxEdge` on its longer side.
namespace VideoThumbnail {

constexpr int maxEdge = 720;

// None when the file cannot be read as a movie with a video stream.
std::optional<QImage> firstFrame(const QString &moviePath, int longestEdge = maxEdge);
// Writes the first frame as a JPEG to `picturePath`; false when there is no frame or no file.
bool write(const QString &moviePath, const QString &picturePath);

} // namespace VideoThumbnail
