/*
 * Reads whether one rider blocked another from the existence of a single record, and builds and
 * recognises the refusal that reports a block. `refusal` and `isRefusal` share the reason key and
 * value, so the two stay in step.
 */
#include "RiderBlocks.h"

#include "SocialIds.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"

namespace RiderBlocks {

namespace {

const QString reasonKey = QStringLiteral("reason");
const QString blockedReason = QStringLiteral("blocked");

} // namespace

QCoro::Task<bool> hasBlocked(DocumentDatabase &database, QString blocker, QString rider)
{
    // Checked before the path is built, because both ids become part of the record's id. The
    // direction counts: (a, b) reads "a_b", not "b_a".
    if (blocker == rider || !SocialIds::isValidUid(blocker) || !SocialIds::isValidUid(rider))
        co_return false;
    const DocumentSnapshot record = co_await database.getDocument(SocialIds::blockRecord(blocker, rider));
    co_return record.exists;
}

BackendError refusal(const QString &message)
{
    return BackendError(ErrorDomain::functions, BackendCode::PermissionDenied, message, {{reasonKey, blockedReason}});
}

bool isRefusal(const BackendError &error)
{
    // The code alone does not tell a block from another denied permission; without a "reason" the
    // lookup gives an empty text, which does not match.
    return error.is(ErrorDomain::functions, BackendCode::PermissionDenied)
        && error.details().value(reasonKey).toString() == blockedReason;
}

} // namespace RiderBlocks
