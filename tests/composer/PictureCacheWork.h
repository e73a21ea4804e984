#pragma once

#include <QString>
#include <qcorotask.h>

// `text`, handed back through the picture cache's background helper with the result type of a
// rendering, as the app's uploader uses it: the composer's tests then link that helper beside the
// composer's own, as the app does.
QCoro::Task<QString> textThroughPictureCacheWork(QString text);
