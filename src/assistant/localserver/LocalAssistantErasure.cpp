/*
 * Deletes a rider's chats, found by their "ownerUid", and then the usage document, found by its
 * id. The registered step keeps only the database's address, and a failed first deletion skips the
 * second.
 */
#include "LocalAssistantErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseAssistant(DocumentDatabase *database, QString uid)
{
    co_await erasure::deleteWhereEqual(*database, QStringLiteral("aiChats"), QStringLiteral("ownerUid"), uid);
    co_await database->deleteDocument(DocumentPath(QStringLiteral("aiUsage"), uid));
}

} // namespace

void registerLocalAssistantErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("assistant"), [database = &database](QString uid) { return eraseAssistant(database, uid); });
}
