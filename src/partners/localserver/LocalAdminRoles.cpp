/*
 * Guards server functions by the caller's stored role. Both public checks load the caller's
 * document through the same helper, test its fields and either throw a refusal or hand the fields
 * back. A function must await its check before it reads or writes anything on the caller's behalf.
 */
#include "LocalAdminRoles.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "text/DictionaryReaders.h"

namespace {

// The uid comes from the call context and not from the request. A document without role fields
// passes neither check.
QCoro::Task<QVariantMap> callerFields(DocumentDatabase *database, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path(QStringLiteral("users"), uid);
    if (!path.isValid())
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Dafür fehlen dir die Rechte."));
    const DocumentSnapshot user = co_await database->getDocument(path);
    co_return user.data;
}

bool hasAdministratorRole(const QVariantMap &user)
{
    return str(user, QStringLiteral("role")) == QStringLiteral("ADMIN");
}

bool hasModeratorRole(const QVariantMap &user)
{
    // Only a real boolean counts: the text "true" or the number 1 in this field grants nothing.
    const QVariant flag = user.value(QStringLiteral("isModerator"));
    return hasAdministratorRole(user) || str(user, QStringLiteral("role")) == QStringLiteral("MODERATOR")
        || (flag.typeId() == QMetaType::Bool && flag.toBool());
}

} // namespace

namespace LocalAdminRoles {

QCoro::Task<QVariantMap> requireAdministrator(DocumentDatabase *database, CallContext context)
{
    QVariantMap user = co_await callerFields(database, std::move(context));
    if (!hasAdministratorRole(user))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Nur der Admin darf das."));
    co_return user;
}

QCoro::Task<QVariantMap> requireModerator(DocumentDatabase *database, CallContext context)
{
    QVariantMap user = co_await callerFields(database, std::move(context));
    if (!hasModeratorRole(user))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Nur Moderatoren und der Admin dürfen das."));
    co_return user;
}

} // namespace LocalAdminRoles
