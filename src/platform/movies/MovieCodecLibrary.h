#pragma once

#include "MovieCodec.h"

#include <QString>
#include <QStringList>

// The movie library, opened the first time a movie is probed, transcoded or pictured and kept for
// the rest of the process, so that a start never loads FFmpeg.
namespace MovieCodecLibrary {

// The library's functions. Throws MovieError saying where it looked and why it failed when the
// library cannot be loaded; the next call tries again. Any thread.
const MovieCodec &require();

// Where require() looks, in order: beside the program (an installed app), then where the build
// wrote it (the app, the tests and the tools run from the build folder).
QStringList candidates();

// Loads the library at `path` and returns its functions, or null with `error` saying why.
const MovieCodec *open(const QString &path, QString *error);

} // namespace MovieCodecLibrary
