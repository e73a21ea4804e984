/*
 * Builds the errors that refuse a function call; refuse only returns the error, so callers must
 * throw it.
 */
#include "FunctionRefusal.h"

BackendError refuse(BackendCode code, const QString &message)
{
    return BackendError(ErrorDomain::functions, code, message);
}

QString requireCaller(const CallContext &context)
{
    if (context.uid.isEmpty())
        throw refuse(BackendCode::Unauthenticated, QStringLiteral("Bitte melde dich an."));
    return context.uid;
}
