#pragma once

#include "AppPlatform.h"

#include "testing/TestPlatform.h"

#include <QString>

// The backend as the app assembles it, over the tests' devices, installed as the platform: passwords
// are stretched with the tests' few iterations.
AppPlatform installAssembledApp(const QString &dataFolder, TestPlatform &devices);

// Stops the loopback services before the platform goes, as the app does when it ends: they hold
// requests that still reach into the platform. Nothing when no platform is installed.
void closeAssembledApp(AppPlatform &app);

// Registers a rider of thirty years with a confirmed address and a profile named `username`, as the
// app's sign-up does; returns the uid, signed out again.
QString registerAssembledRider(AppPlatform &app, const TestPlatform &devices, const QString &email,
                               const QString &password, const QString &username);
