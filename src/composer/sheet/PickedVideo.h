#pragma once

#include <QString>

#include <stdexcept>

// A movie the rider picked, copied to a private file of the app so that the composer works on a
// file it owns: "picked-<UUID>.mov" in the temporary folder, whatever the source's format.
namespace PickedVideo {

// The copy could not be made; what() names the reason.
class ImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The copy's path. Each import makes a new file, readable by its owner alone; the source is only
// read. Any thread.
QString import(const QString &sourcePath);

// Whether the file at `path` holds a moving picture the composer can work on; a photo, a sound file
// or anything else without a video track does not. Any thread.
bool isMovie(const QString &path);

} // namespace PickedVideo
