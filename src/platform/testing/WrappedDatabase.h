#pragma once

#include "TestPlatform.h"

#include <functional>
#include <memory>

class DocumentDatabase;

// Wraps the document database that the app reads through in a double (one that delays or holds
// answers, see ForwardingDatabase).
using DatabaseWrapper = std::function<std::unique_ptr<DocumentDatabase>(std::unique_ptr<DocumentDatabase>)>;

// Installs a test platform as TestPlatform::install() does, with its document database wrapped by
// `wrap` (as it is without one); `database` is still the local store inside the wrapper.
TestPlatform installTestPlatform(const DatabaseWrapper &wrap);
