/*
 * Decides a caller's rights from the stored user document: callerRecord() loads it, and
 * requireModerator() puts the role test on top and hands the document on for finer checks.
 */
#include "ModeratorRole.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "text/DictionaryReaders.h"

QCoro::Task<QVariantMap> callerRecord(DocumentDatabase *database, CallContext context)
{
    // Must come before the path is built, since a signed-out caller has no user document to look
    // up.
    requireCaller(context);
    const DocumentPath path(QStringLiteral("users"), context.uid);
    const DocumentSnapshot user = co_await database->getDocument(path);
    co_return user.data;
}

bool isAdmin(const QVariantMap &user)
{
    return str(user, QStringLiteral("role")) == QStringLiteral("ADMIN");
}

bool isModerator(const QVariantMap &user)
{
    // Only a real boolean counts, so the text "true" grants nothing.
    const QVariant flag = user.value(QStringLiteral("isModerator"));
    return isAdmin(user) || str(user, QStringLiteral("role")) == QStringLiteral("MODERATOR")
        || (flag.typeId() == QMetaType::Bool && flag.toBool());
}

QCoro::Task<QVariantMap> requireModerator(DocumentDatabase *database, CallContext context)
{
    const QVariantMap user = co_await callerRecord(database, context);
    if (!isModerator(user))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only moderators may do this."));
    co_return user;
}
