#pragma once

#include "backend/local/LocalFunctions.h"

#include <QVariantMap>
#include <qcorotask.h>

#include <memory>

class DocumentDatabase;

// Who may use the administration functions of the embedded backend, read from the caller's
// "users/{uid}" document as the moderation functions read it: the administrator has the role
// "ADMIN"; a moderator has the role "MODERATOR" or the flag "isModerator" (the administrator counts
// as one). Each refuses with PermissionDenied, and with Unauthenticated while nobody is signed in.
namespace LocalAdminRoles {

// The caller's document fields; refuses when the caller is not the administrator.
QCoro::Task<QVariantMap> requireAdministrator(DocumentDatabase *database, CallContext context);
// The caller's document fields; refuses when the caller is neither moderator nor administrator.
QCoro::Task<QVariantMap> requireModerator(DocumentDatabase *database, CallContext context);

} // namespace LocalAdminRoles

// The registry's handler for `handler(server, request, context)`, which shares `server` (the
// clients a group of functions works on) with its siblings.
template<typename Server, typename F>
LocalFunctions::Handler localAdminHandler(std::shared_ptr<const Server> server, F handler)
{
    return [server, handler](QVariantMap request, CallContext context) {
        return handler(server, std::move(request), std::move(context));
    };
}
