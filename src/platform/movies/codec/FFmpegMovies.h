#pragma once

#include "movies/MovieCodec.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The movie library's work on FFmpeg, inside the library; the app reaches it through MovieCodec.
namespace FFmpegMovies {

// Throws MovieError when the file cannot be opened as a movie.
MovieProbe probe(const QString &path);

// Writes `output` from `input` as `plan` says. `cancel` (may be null) is read between packets;
// `progress` (may be empty) receives fractions from 0 to 1 on the calling thread. On any failure
// or cancellation the partial output is removed and MovieError, MovieWithoutVideo or
// MovieWorkCancelled is thrown. Any thread; nothing is shared between calls.
void transcode(const QString &input, const QString &output, const TranscodePlan &plan,
               const std::atomic<bool> *cancel, const std::function<void(double)> &progress);

// The first frame, scaled to fit `longestEdge` on its longer side; none when the file cannot be
// read as a movie with a video stream.
std::optional<QImage> firstFrame(const QString &moviePath, int longestEdge);

} // namespace FFmpegMovies
