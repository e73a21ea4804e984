#pragma once

#include "pickers/PickedPhoto.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// A picked photo made ready to become an own sticker: loaded through the platform's photo picker
// (files over 20,000,000 bytes refused unread), then scaled to at most 512 px on its longer side
// (never enlarged) and encoded as PNG with its transparency.
namespace StickerPhoto {

inline constexpr qint64 maxBytes = 20'000'000;
inline constexpr int maxSide = 512;

// The picker's limits for a sticker's photo.
PhotoLimits limits();
// The PNG of `photo`; none when it is empty or cannot be encoded. Any thread.
std::optional<QByteArray> pngThumbnail(const QImage &photo);

} // namespace StickerPhoto
