#pragma once

#include "backend/FileStorage.h"
#include "testing/TestPlatform.h"

#include <functional>
#include <memory>

// A test platform like TestPlatform::install() whose file store is wrapped by `wrap`, so that a
// test can make one step of a multi-step store operation fail. `parts.storage` is the wrapped local
// store.
TestPlatform installWithWrappedStorage(
    const std::function<std::unique_ptr<FileStorage>(std::unique_ptr<FileStorage>)> &wrap);
