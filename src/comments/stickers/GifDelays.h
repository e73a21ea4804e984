#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The frame delays a GIF declares, one entry per image in file order: the delay of the Graphic
// Control Extension that precedes the image, in hundredths of a second, or none when the image has
// no such block. Qt's reader reports a missing delay and a delay of 0 alike; this scan tells them
// apart. Bounds-checked: a damaged or truncated file gives the entries up to the damage, anything
// that is not a GIF an empty list.
QList<std::optional<int>> scanGifDelays(const QByteArray &bytes);
