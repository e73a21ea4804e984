#pragma once

#include <QLoggingCategory>

// Why the device's position, motion or sound stays silent; off unless enabled.
Q_DECLARE_LOGGING_CATEGORY(lcSensors)
