#pragma once

#include "backend/BackendError.h"

#include <QString>

#include <qcorotask.h>

class DocumentDatabase;

// The block checks of the embedded backend's rules and server functions, and how a server function
// says that a block stopped a call. A block is its maker's: it stops what the blocked rider addresses
// to the blocker (a comment under the blocker's item, a reply to the blocker, a follow, an invitation),
// while the blocker still acts on the blocked rider's things.
namespace RiderBlocks {

// Whether `blocker` blocked `rider` (the record "blockedUsers/<blocker>_<rider>" exists). False for a
// rider and themself and for anything but two riders' ids. `database` is the one underneath the
// rules.
QCoro::Task<bool> hasBlocked(DocumentDatabase &database, QString blocker, QString rider);

// A server function's refusal of a call that a block stops: PermissionDenied with the "reason"
// "blocked" in its details, so that the app can word it in the rider's language without reading the
// message, which is for logs.
BackendError refusal(const QString &message);

// Whether `error` is such a refusal.
bool isRefusal(const BackendError &error);

} // namespace RiderBlocks
