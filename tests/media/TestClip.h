#pragma once

#include <QString>

// Writes a short MP4 movie of `frames` frames (`width` x `height`, 10 per second) whose first frame
// is plain red; false when FFmpeg could not write it.
bool writeTestClip(const QString &path, int width = 64, int height = 96, int frames = 5);
