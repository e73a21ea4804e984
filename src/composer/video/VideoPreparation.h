#pragma once

#include "MovieWork.h"

#include <QSize>
#include <QString>
#include <qcorotask.h>

#include <memory>

// The two steps a movie goes through before it is uploaded: measuring its length and compressing it
// to an MPEG-4 file that fits 1920 × 1080. Both run off the UI thread.
namespace VideoPreparation {

// The longest sides the compressed movie may have (landscape or portrait alike).
constexpr int maxLongSide = 1920;
constexpr int maxShortSide = 1080;

// Whole seconds, a started second counting fully (12.01 → 13); throws
// FeedRepositoryError::unreadableMedia for a length that is not positive and finite.
qint64 wholeSeconds(double seconds);
// The length of the movie at `path` in whole seconds; throws FeedRepositoryError::unreadableMedia
// when it cannot be read or has no positive, finite length.
QCoro::Task<qint64> durationSeconds(QString path);
// A new "upload-<UUID>.mp4" in the temporary folder, re-encoded with the same settings every time,
// or `path` itself when the movie cannot be compressed (or the work was cancelled through
// `control`, which may be null); never throws. A failed attempt leaves no file behind.
QCoro::Task<QString> compressToMP4(QString path, std::shared_ptr<MovieWorkControl> control = {});
// The frame size of the compressed movie for a source of `width` × `height`: scaled down to fit,
// never up, both sides even.
QSize compressedSize(int width, int height);

} // namespace VideoPreparation
