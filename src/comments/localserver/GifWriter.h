#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// Writes small animated GIFs (the local GIF service's stickers, and test pictures): every frame in
// a fixed 256-colour palette, looping for ever. A frame's delay is in hundredths of a second; a
// frame without one is written without its Graphic Control Extension. The frames share the first
// frame's size.
struct GifFrame
{
    QImage image;
    std::optional<int> delayHundredths;
};

QByteArray writeGif(const QList<GifFrame> &frames);
