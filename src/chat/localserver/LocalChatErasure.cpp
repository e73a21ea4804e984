#include "LocalChatErasure.h"

#include "LocalFriendLocations.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<QList<DocumentSnapshot>> containing(DocumentDatabase *database, QString collection, QString field, QString uid)
{
    const QuerySnapshot found = co_await database->getDocuments(
        Query(CollectionPath(collection)).where(field, Query::Op::ArrayContains, uid));
    co_return found.documents;
}

QCoro::Task<> eraseChatSide(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> relations =
        co_await containing(database, QStringLiteral("friendRelations"), QStringLiteral("members"), uid);
    for (const DocumentSnapshot &relation : relations)
        co_await database->deleteDocument(relation.path);
    co_await database->deleteDocument(DocumentPath(friendLocationsCollection, uid));
    for (const QString &field : {QStringLiteral("members"), QStringLiteral("invited")}) {
        const QList<DocumentSnapshot> groups = co_await containing(database, QStringLiteral("groups"), field, uid);
        for (const DocumentSnapshot &group : groups)
            co_await database->update(group.path, {{field, FieldValue::arrayRemove({uid})}});
    }
}

} // namespace

void registerLocalChatErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("friends and chats"), [database = &database](QString uid) { return eraseChatSide(database, uid); });
}
