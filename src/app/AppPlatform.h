#pragma once

#include "Platform.h"

#include <QString>

#include <memory>

// The services of the desktop build: real clock, settings, locale and clipboard, and the embedded
// local backend with its data under `dataDir`.
std::unique_ptr<Platform> makeAppPlatform(const QString &dataDir, const QString &version);
