#pragma once

#include <QtGlobal>

// The bounds of the image cache. Addresses come from other riders' posts and profiles, so every
// bound holds against a hostile server as well as a careless one.
struct ImageCacheLimits
{
    // Total cost of the memory level, counted in encoded bytes of the cached images.
    qint64 memoryCostLimit = 64 * 1024 * 1024;
    // The most bytes one image may have, downloaded or on disk; a larger body is abandoned as it
    // arrives, whether or not the server announced its length.
    qint64 maxImageBytes = 20 * 1024 * 1024;
    // The most memory one decoded image may take, in MiB (4096 x 4096 pixels of 32 bits).
    int decodeAllocationLimitMiB = 64;
};
