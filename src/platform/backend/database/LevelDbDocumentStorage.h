#pragma once

#include "DocumentStorage.h"

#include <QString>

#include <memory>

// Documents in a LevelDB database in `folder` (made when missing), one record per document, keyed by
// collection path and id so that a collection's documents lie side by side. A batch of changes is one
// LevelDB write batch. Throws BackendError when the database cannot be opened: Unavailable when it is
// locked or the folder cannot be used, DataLoss when LevelDB finds it corrupt.
std::unique_ptr<DocumentStorage> openLevelDbDocumentStorage(const QString &folder);
