#pragma once

#include <QLoggingCategory>

// Why an image was not served (refused address, HTTP status, size cap, undecodable bytes). Off
// unless enabled.
Q_DECLARE_LOGGING_CATEGORY(lcImageCache)
