#include "VideoThumbnail.h"

#include "movies/MovieCodecLibrary.h"

#include <QSaveFile>

namespace VideoThumbnail {

std::optional<QImage> firstFrame(const QString &moviePath, int longestEdge)
{
    try {
        return MovieCodecLibrary::require().firstFrame(moviePath, longestEdge);
    } catch (const MovieError &) {
        // Without the movie library no movie has a picture; the library said why once.
        return std::nullopt;
    }
}

bool write(const QString &moviePath, const QString &picturePath)
{
    const std::optional<QImage> picture = firstFrame(moviePath);
    if (!picture)
        return false;
    QSaveFile file(picturePath);
    if (!file.open(QIODevice::WriteOnly) || !picture->save(&file, "JPG", 85))
        return false;
    return file.commit();
}

} // namespace VideoThumbnail
