#include "LocalChatErasure.h"

#include "LastMessageFields.h"
#include "LocalFriendLocations.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"
#include "text/DictionaryReaders.h"

namespace {

QCoro::Task<QList<DocumentSnapshot>> containing(DocumentDatabase *database, QString collection, QString field, QString uid)
{
    const QuerySnapshot found = co_await database->getDocuments(
        Query(CollectionPath(collection)).where(field, Query::Op::ArrayContains, uid));
    co_return found.documents;
}

// What a group keeps of the rider, as the fields that take it out: the places as member or
// invited rider, the name and picture address recorded at the group's start, the read mark and the
// founder's mark. A rider who left earlier is still in the snapshot and the read marks.
QVariantMap riderFieldsOf(const QVariantMap &group, const QString &uid)
{
    QVariantMap fields;
    for (const QString &list : {QStringLiteral("members"), QStringLiteral("invited")}) {
        if (group.value(list).toStringList().contains(uid))
            fields.insert(list, FieldValue::arrayRemove({uid}));
    }
    for (const QString &map : {QStringLiteral("memberInfo"), QStringLiteral("readAt")}) {
        if (group.value(map).toMap().contains(uid))
            fields.insert(map + u'.' + uid, FieldValue::deleteField());
    }
    if (str(group, QStringLiteral("createdBy")) == uid)
        fields.insert(QStringLiteral("createdBy"), FieldValue::deleteField());
    return fields;
}

// The chat list shows a group by its last message: one of the rider's would show words of a sender
// the group no longer names. The newest message of anyone else takes its place, or the empty preview
// (the list then counts the members).
QCoro::Task<QVariantMap> previewWithout(DocumentDatabase *database, DocumentPath group, QString uid)
{
    const QuerySnapshot messages = co_await database->getDocuments(
        Query(group.collection(QStringLiteral("messages"))).orderBy(QStringLiteral("createdAtEpochMillis")));
    for (auto message = messages.documents.crbegin(); message != messages.documents.crend(); ++message) {
        if (str(message->data, QStringLiteral("senderUid")) != uid)
            co_return lastMessage::fieldsOf(message->data);
    }
    co_return lastMessage::fieldsOf(std::nullopt);
}

// A chat request the rider sent and nobody has answered yet: it goes with its message, so that the
// other rider is not asked to accept a chat with an account that no longer exists. Chats once
// accepted (and requests the other rider turned down) stay as the other rider's history.
QCoro::Task<> eraseWaitingRequests(DocumentDatabase *database, QString uid)
{
    const QList<DocumentSnapshot> requests =
        co_await erasure::whereEqual(*database, QStringLiteral("conversations"), QStringLiteral("requestedBy"), uid);
    for (const DocumentSnapshot &request : requests) {
        if (str(request.data, QStringLiteral("status")) != QStringLiteral("pending"))
            continue;
        co_await erasure::deleteAll(*database, request.path.collection(QStringLiteral("messages")));
        co_await database->deleteDocument(request.path);
    }
}

QCoro::Task<> eraseChatSide(DocumentDatabase *database, QString uid)
{
    co_await eraseWaitingRequests(database, uid);
    const QList<DocumentSnapshot> relations =
        co_await containing(database, QStringLiteral("friendRelations"), QStringLiteral("members"), uid);
    for (const DocumentSnapshot &relation : relations)
        co_await database->deleteDocument(relation.path);
    co_await database->deleteDocument(DocumentPath(friendLocationsCollection, uid));
    // Every group is looked at: a group the rider left or declined no longer lists them, yet its
    // snapshot still names them.
    const QuerySnapshot groups = co_await database->getDocuments(Query(CollectionPath(QStringLiteral("groups"))));
    for (const DocumentSnapshot &group : groups.documents) {
        QVariantMap fields = riderFieldsOf(group.data, uid);
        if (str(group.data, QStringLiteral("lastMessageSenderUid")) == uid)
            fields.insert(co_await previewWithout(database, group.path, uid));
        if (!fields.isEmpty())
            co_await database->update(group.path, fields);
    }
}

} // namespace

void registerLocalChatErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    erasure.add(QStringLiteral("friends and chats"), [database = &database](QString uid) { return eraseChatSide(database, uid); });
}
