#pragma once

#include <QByteArray>

#include <optional>

// A picked photo made ready to become an own sticker: the first image with its orientation
// applied, at most 512 px on its longer side (never enlarged), as PNG with its transparency. None
// when the data is empty, larger than 20,000,000 bytes or no readable image.
namespace StickerPhoto {

inline constexpr qint64 maxBytes = 20'000'000;
inline constexpr int maxSide = 512;

std::optional<QByteArray> pngThumbnail(const QByteArray &data);

} // namespace StickerPhoto
