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

// The copy's path. Each import makes a new file; the source is only read. Any thread.
QString import(const QString &sourcePath);

} // namespace PickedVideo
