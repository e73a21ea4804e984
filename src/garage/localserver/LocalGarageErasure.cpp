/*
 * Registers the "garage" erasure step, which deletes a rider's vehicle documents first and then
 * the picture files one after another.
 */
#include "LocalGarageErasure.h"

#include "backend/local/AccountErasure.h"
#include "backend/local/LocalFileStorage.h"

namespace {

// `uid` is taken by value because the coroutine still needs it after its first suspension, when
// the caller's text may be gone.
QCoro::Task<> eraseGarage(DocumentDatabase *database, LocalFileStorage *files, QString uid)
{
    co_await erasure::deleteAll(*database, DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage")));
    for (const QString &path : files->pathsUnder(QStringLiteral("garageImages/") + uid))
        co_await erasure::deleteFile(*files, path);
}

} // namespace

void registerLocalGarageErasure(AccountErasure &erasure, DocumentDatabase &database, LocalFileStorage &files)
{
    erasure.add(QStringLiteral("garage"),
                [database = &database, files = &files](QString uid) { return eraseGarage(database, files, uid); });
}
