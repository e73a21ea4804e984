#include "LocalAssistantErasure.h"

#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> eraseAssistant(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> chats =
        co_await erasure::whereEqual(*database, QStringLiteral("aiChats"), QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &chat : chats)
        co_await database->deleteDocument(chat.path);
    co_await database->deleteDocument(DocumentPath(QStringLiteral("aiUsage"), uid));
}

} // namespace

void registerLocalAssistantErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("assistant"), [database = &database](QString uid) { return eraseAssistant(database, uid); });
}
