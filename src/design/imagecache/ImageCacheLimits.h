#pragma once

#include <QtGlobal>

// The bounds of the image cache. Addresses come from other riders' posts and profiles, so every
// bound holds against a hostile server as well as a careless one.
struct ImageCacheLimits
{
    // Total cost of the memory level, counted in decoded bytes (what the images take in memory): a
    // small PNG of one colour decodes to many megabytes.
    qint64 memoryCostLimit = 64 * 1024 * 1024;
    // Total size of the files of the disk level; beyond it the least recently used files go.
    qint64 diskSizeLimit = 256 * 1024 * 1024;
    // The most bytes one image may have, downloaded or on disk; a larger body is abandoned as it
    // arrives, whether or not the server announced its length.
    qint64 maxImageBytes = 20 * 1024 * 1024;
    // The most memory one decoded image may take, in MiB (4096 x 4096 pixels of 32 bits).
    int decodeAllocationLimitMiB = 64;
};
