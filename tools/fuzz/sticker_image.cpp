// Sticker pictures downloaded from the GIF service and from riders: the scan of GIF frame delays and
// the decoding into at most 30 small frames.

#include "FuzzInput.h"
#include "GifDelays.h"
#include "StickerImage.h"

QUILLMERE_FUZZ_TARGET(sticker_image)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QList<std::optional<int>> delays = scanGifDelays(bytes);
    // Every frame needs at least its descriptor's ten bytes.
    FUZZ_EXPECT(delays.size() <= bytes.size() / 10);
    for (const std::optional<int> &delay : delays)
        FUZZ_EXPECT(!delay || (*delay >= 0 && *delay <= 0xFFFF));

    if (const std::optional<DecodedSticker> sticker = StickerImage::decode(bytes)) {
        FUZZ_EXPECT(!sticker->frames.isEmpty());
        FUZZ_EXPECT(sticker->frames.size() <= StickerImage::maxFrames);
        FUZZ_EXPECT(sticker->durationSeconds > 0);
        for (const QImage &frame : sticker->frames)
            FUZZ_EXPECT(frame.width() <= StickerImage::maxSide && frame.height() <= StickerImage::maxSide);
    }
    return 0;
}
