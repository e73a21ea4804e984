/*
 * Copies a picked movie into a new temporary file and tells by probing whether a file has video.
 */
#include "PickedVideo.h"

#include "drafts/OwnerOnlyFiles.h"
#include "drafts/TemporaryMovies.h"
#include "video/MovieTranscoder.h"

namespace PickedVideo {

QString import(const QString &sourcePath)
{
    const QString destination = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".mov"));
    QString error;
    if (!OwnerOnlyFiles::copy(sourcePath, destination, &error))
        throw ImportError(error.toStdString());
    return destination;
}

bool isMovie(const QString &path)
{
    try {
        return probeMovie(path).hasVideo;
    } catch (const MovieError &) {
        // A movie library that cannot be loaded ends here too, so even a real movie then gives
        // false.
        return false;
    }
}

} // namespace PickedVideo
