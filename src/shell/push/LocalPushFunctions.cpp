/*
 * Gives the embedded backend its push handlers, which check a request and answer ok without
 * storing anything, and adds the step that deletes a rider's waiting pushes to the account
 * erasure.
 */
#include "LocalPushFunctions.h"

#include "PushDeviceRegistration.h"

#include "backend/BackendError.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalPushService.h"

namespace {

QCoro::Task<> dropWaitingPushes(DocumentDatabase *database, QString uid)
{
    co_await erasure::deleteWhereEqual(*database, LocalPushService::collection, QStringLiteral("recipientUid"), uid);
}

void requireToken(const QVariantMap &request)
{
    // The type is tested first because toString() would turn a number such as 5 into "5" and let
    // it pass. A missing token gives an invalid variant and is refused too.
    if (request.value(QStringLiteral("token")).typeId() != QMetaType::QString
        || request.value(QStringLiteral("token")).toString().isEmpty())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("token fehlt."));
}

} // namespace

void registerLocalPushFunctions(LocalFunctions &functions)
{
    functions.setHandler(PushDeviceRegistration::registerFunction,
                         LocalFunctions::PlainHandler([](const QVariantMap &request, const CallContext &context) {
                             requireCaller(context);
                             requireToken(request);
                             return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                         }));
    functions.setHandler(PushDeviceRegistration::unregisterFunction,
                         LocalFunctions::PlainHandler([](const QVariantMap &request, const CallContext &) {
                             requireToken(request);
                             return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                         }));
}

void registerLocalPushErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    // The lambda only passes the pointer and uid on as arguments, so the coroutine holds its own
    // copies and does not depend on the lambda's captures while it waits.
    erasure.add(QStringLiteral("waiting pushes"), [database = &database](QString uid) { return dropWaitingPushes(database, uid); });
}
