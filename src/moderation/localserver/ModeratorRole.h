#pragma once

#include "backend/local/LocalFunctions.h"

#include <QVariantMap>

#include <qcorotask.h>

class DocumentDatabase;

// The roles the embedded backend's functions check, read from the caller's "users/{uid}" document
// (never from anything the caller sends). Shared by every subsystem's moderators-only functions.

// The caller's user document (empty when it does not exist); refuses a signed-out caller.
QCoro::Task<QVariantMap> callerRecord(DocumentDatabase *database, CallContext context);
// The administrator: role "ADMIN".
bool isAdmin(const QVariantMap &user);
// A moderator: the administrator, role "MODERATOR", or the flag "isModerator" true.
bool isModerator(const QVariantMap &user);
// The caller's user document when the caller is a moderator; refuses anyone else (PermissionDenied).
QCoro::Task<QVariantMap> requireModerator(DocumentDatabase *database, CallContext context);
