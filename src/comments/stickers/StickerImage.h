#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <qcorotask.h>

#include <optional>

// A sticker picture ready to show: one still frame, or frames shown at equal intervals over
// `durationSeconds` and then again from the start.
struct DecodedSticker
{
    QList<QImage> frames;
    double durationSeconds = 0;

    bool isAnimated() const { return frames.size() > 1; }
};

namespace StickerImage {

inline constexpr int maxFrames = 30;
inline constexpr int maxSide = 160;
inline constexpr double minDelaySeconds = 0.02;
inline constexpr double missingDelaySeconds = 0.1;
// Larger frames are refused before they are allocated.
inline constexpr int allocationLimitMb = 128;

// Turns downloaded bytes into a small picture: at most 30 frames (every step-th one, step the
// smallest whole number that keeps 30), each at most 160 px on its longer side with the file's
// orientation applied, and the sum of every frame's delay (0.1 s where none is declared, at least
// 0.02 s where one is) as the duration, so a thinned animation runs as long as the original. None
// when the bytes hold no readable image. Pure; runs on any thread.
std::optional<DecodedSticker> decode(const QByteArray &bytes);

// decode() on a worker thread, resumed on the caller's thread.
QCoro::Task<std::optional<DecodedSticker>> decodeInBackground(QByteArray bytes);

} // namespace StickerImage
