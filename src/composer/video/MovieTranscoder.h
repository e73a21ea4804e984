#pragma once

#include "movies/MovieCodec.h"

#include <QString>

#include <atomic>
#include <functional>

// Movies read and written through the platform's movie library, which is loaded on first use; when
// it cannot be loaded, each call fails with MovieError.

// Throws MovieError when the file cannot be opened as a movie.
MovieProbe probeMovie(const QString &path);

// Writes `output` from `input` as `plan` says. `cancel` (may be null) is read between packets;
// `progress` (may be empty) receives fractions from 0 to 1 on the calling thread. On any failure
// or cancellation the partial output is removed and MovieError, MovieWithoutVideo or
// MovieWorkCancelled is thrown. Any thread; nothing is shared between calls.
void transcodeMovie(const QString &input, const QString &output, const TranscodePlan &plan,
                    const std::atomic<bool> *cancel = nullptr, const std::function<void(double)> &progress = {});

