/*
 * Decodes image bytes into a few small frames and a running time. decode() walks the frames in
 * file order, pairs each with its delay from scanGifDelays() and keeps a picture only at every
 * step-th index; decodeInBackground() runs the same function on the worker pool.
 */
#include "StickerImage.h"

#include "GifDelays.h"

#include "core/WorkerPool.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <algorithm>

namespace StickerImage {

std::optional<DecodedSticker> decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMb);
    if (!reader.canRead())
        return std::nullopt;

    const QList<std::optional<int>> declared = reader.format() == "gif" ? scanGifDelays(bytes)
                                                                         : QList<std::optional<int>>();
    // imageCount() can be 0 when the format does not tell, so at least one read is tried.
    const int count = std::max(1, reader.imageCount());
    // Division rounded up: 30 frames give step 1, 31 give step 2 and keep 16, 61 give step 3 and
    // keep 21.
    const int step = std::max(1, (count + maxFrames - 1) / maxFrames);

    DecodedSticker sticker;
    for (int index = 0; index < count; ++index) {
        const std::optional<int> hundredths = index < declared.size() ? declared.at(index) : std::nullopt;
        // Added before any frame is skipped, so dropped frames still count. A declared 1 becomes
        // 0.02 s, a declared 10 becomes 0.1 s.
        sticker.durationSeconds += hundredths ? std::max(minDelaySeconds, *hundredths / 100.0) : missingDelaySeconds;
        // Every frame is read, since a GIF frame is drawn over the ones before it.
        const QImage frame = reader.read();
        // A frame that cannot be read adds its delay but no picture.
        if (frame.isNull() || index % step != 0)
            continue;
        sticker.frames.append(frame.width() > maxSide || frame.height() > maxSide
                                  ? frame.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : frame);
    }
    if (sticker.frames.isEmpty())
        return std::nullopt;
    return sticker;
}

QCoro::Task<std::optional<DecodedSticker>> decodeInBackground(QByteArray bytes)
{
    // The lambda holds its own QByteArray, so the worker does not depend on the coroutine's
    // parameter.
    QFuture<std::optional<DecodedSticker>> future = QtConcurrent::run(&workerPool(), [bytes] { return decode(bytes); });
    co_return co_await future;
}

} // namespace StickerImage
