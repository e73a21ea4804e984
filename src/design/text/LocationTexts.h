#pragma once

#include <QString>

// What every screen that needs the rider's position says when the device has no positioning source
// at all (a desktop without one), in place of asking for a permission that cannot help.
QString noLocationSourceText();
