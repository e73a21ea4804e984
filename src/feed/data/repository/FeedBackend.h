#pragma once

#include <QString>

#include <optional>

class DocumentDatabase;
class FileStorage;
class Functions;

// The installed platform's backend clients as the feed repository takes them, at the moment an
// operation runs (so that a test's fresh platform is always the one used).
namespace FeedBackend {

DocumentDatabase &database();
Functions &functions();
FileStorage &storage();
// The uid of the signed-in account, or none.
std::optional<QString> signedInUid();
// Wall time from the platform's clock, in milliseconds since 1970.
qint64 nowMs();

} // namespace FeedBackend
