/*
 * Defines the logging category lcSensors, silent below warnings unless enabled.
 */
#include "SensorsLog.h"

Q_LOGGING_CATEGORY(lcSensors, "quillmere.platform.sensors", QtWarningMsg)
