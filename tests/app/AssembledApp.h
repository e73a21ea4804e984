#pragma once

#include "AppPlatform.h"

#include "testing/TestPlatform.h"

class QString;

// The backend as the app assembles it, over the tests' devices, installed as the platform: passwords
// are stretched with the tests' few iterations.
AppPlatform installAssembledApp(const QString &dataFolder, TestPlatform &devices);

// Stops the loopback services before the platform goes, as the app does when it ends: they hold
// requests that still reach into the platform. Nothing when no platform is installed.
void closeAssembledApp(AppPlatform &app);
