#include "LocalChatRules.h"

#include "records/ChatRecords.h"

#include "SocialIds.h"

#include "backend/FieldValue.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <QStringList>

namespace {

using Kind = WriteBatch::Write::Kind;

const QString conversationsName = QStringLiteral("conversations");
const QString groupsName = QStringLiteral("groups");

[[noreturn]] void refuseChat(const QString &message)
{
    throw RuledDocumentDatabase::refused(message);
}

// The two riders of a conversation id; empty when the id is not two valid uids in order.
QStringList pairOf(const QString &conversationId)
{
    const QStringList parts = conversationId.split(QLatin1Char('_'));
    if (parts.size() != 2 || !SocialIds::isValidUid(parts.at(0)) || !SocialIds::isValidUid(parts.at(1))
        || Conversation::idFor(parts.at(0), parts.at(1)) != conversationId || parts.at(0) == parts.at(1))
        return {};
    return parts;
}

QString otherOf(const QString &conversationId, const QString &uid)
{
    const QStringList pair = pairOf(conversationId);
    if (uid.isEmpty() || !pair.contains(uid))
        refuseChat(QStringLiteral("Only the two riders of a chat may use it."));
    return pair.at(0) == uid ? pair.at(1) : pair.at(0);
}

bool isWrite(Kind kind, std::initializer_list<Kind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

QCoro::Task<bool> exists(DocumentDatabase *database, DocumentPath path)
{
    const DocumentSnapshot snapshot = co_await database->getDocument(std::move(path));
    co_return snapshot.exists;
}

QCoro::Task<> refuseIfBlocked(DocumentDatabase *database, QString blocker, QString writer)
{
    const DocumentPath block = SocialIds::blockRecord(blocker, writer);
    const bool blocked = co_await exists(database, block);
    if (blocked)
        refuseChat(QStringLiteral("This rider does not take messages from you."));
}

// A chat with a rider whose account was deleted is read, never written to again.
QCoro::Task<> refuseIfGone(DocumentDatabase *database, QString other)
{
    const bool present = co_await exists(database, SocialIds::userDocument(other));
    if (!present)
        refuseChat(QStringLiteral("This rider deleted their account."));
}

// Whether the addressee's choice lets `writer` send them a chat request.
QCoro::Task<> refuseIfPrivate(DocumentDatabase *database, QString addressee, QString writer)
{
    const DocumentPath userPath = SocialIds::userDocument(addressee);
    const DocumentSnapshot user = co_await database->getDocument(userPath);
    if (!user.exists)
        refuseChat(QStringLiteral("This profile does not exist."));
    const QString choice = str(user.data, QStringLiteral("chatRequestsPrivacy")).value_or(QStringLiteral("EVERYONE")).toUpper();
    if (choice == QLatin1String("EVERYONE"))
        co_return;
    if (choice == QLatin1String("FOLLOWERS")) {
        const DocumentPath edge = SocialIds::followerEdge(addressee, writer);
        const bool follows = co_await exists(database, edge);
        if (follows)
            co_return;
    }
    refuseChat(QStringLiteral("This rider takes no chat requests from you."));
}

bool onlyKeys(const QVariantMap &fields, const QStringList &allowed)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!allowed.contains(it.key()))
            return false;
    }
    return true;
}

QStringList lastMessageKeys(const QString &uid)
{
    return {QStringLiteral("lastMessageText"), QStringLiteral("lastMessageSenderUid"),
            QStringLiteral("lastMessageAtEpochMillis"), QStringLiteral("updatedAtEpochMillis"),
            QStringLiteral("readAt.") + uid};
}

// The fields that show a chat's last message: written together, by the rider whose message it is.
const QStringList lastMessageDisplayFields{QStringLiteral("lastMessageText"),
                                           QStringLiteral("lastMessageSenderUid"),
                                           QStringLiteral("lastMessageAtEpochMillis")};

bool writesLastMessage(const QVariantMap &fields)
{
    for (const QString &field : lastMessageDisplayFields) {
        if (fields.contains(field))
            return true;
    }
    return false;
}

QStringList answerKeys(const QString &uid)
{
    return {QStringLiteral("status"), QStringLiteral("updatedAtEpochMillis"), QStringLiteral("readAt.") + uid};
}

// The fields a query must filter on to list the caller's own chats of `collection`.
QStringList ownListFields(bool conversations)
{
    if (conversations)
        return {QStringLiteral("participants")};
    return {QStringLiteral("members"), QStringLiteral("invited")};
}

bool isNewConversation(const QVariantMap &data, const QString &uid, const QString &other)
{
    const Conversation conversation = Conversation::fromDocument(QString(), data);
    const QStringList participants{Conversation::idFor(uid, other).split(QLatin1Char('_'))};
    return data.value(QStringLiteral("status")) == QVariant(QStringLiteral("pending"))
        && conversation.participants == participants && conversation.requestedBy == uid
        && conversation.requestedTo == other && conversation.lastMessageSenderUid == uid;
}

QCoro::Task<> checkConversationDocument(DocumentDatabase *database, WriteBatch::Write write, QString uid, QString id)
{
    const QString other = otherOf(id, uid);
    const DocumentSnapshot stored = co_await database->getDocument(write.path);
    if (isWrite(write.kind, {Kind::Delete, Kind::DeleteExisting}))
        refuseChat(QStringLiteral("Chats are not deleted."));
    if (isWrite(write.kind, {Kind::Set, Kind::Merge, Kind::Create})) {
        if (stored.exists && write.kind == Kind::Create)
            co_return; // the database refuses it as existing, so the writer goes on into that chat
        if (stored.exists)
            refuseChat(QStringLiteral("The chat exists already."));
        if (!isNewConversation(write.data, uid, other))
            refuseChat(QStringLiteral("A new chat is a request from its writer."));
        co_await refuseIfBlocked(database, other, uid);
        co_await refuseIfPrivate(database, other, uid);
        co_return;
    }
    if (!stored.exists)
        co_return; // the update fails as the database says
    const Conversation conversation = Conversation::fromDocument(id, stored.data);
    if (!onlyKeys(write.data, answerKeys(uid) + lastMessageKeys(uid)))
        refuseChat(QStringLiteral("Only the own read mark, the answer and the last message change."));
    if (write.data.contains(QStringLiteral("status"))) {
        const QVariant status = write.data.value(QStringLiteral("status"));
        if (conversation.requestedTo != uid)
            refuseChat(QStringLiteral("Only the rider asked answers a chat request."));
        if (status != QVariant(QStringLiteral("accepted")) && status != QVariant(QStringLiteral("declined")))
            refuseChat(QStringLiteral("A request is accepted or declined."));
    }
    if (writesLastMessage(write.data)) {
        if (write.data.value(QStringLiteral("lastMessageSenderUid")) != QVariant(uid))
            refuseChat(QStringLiteral("The last message is the writer's own."));
        if (conversation.status != QLatin1String("accepted"))
            refuseChat(QStringLiteral("The chat request is not accepted."));
        co_await refuseIfBlocked(database, other, uid);
        co_await refuseIfGone(database, other);
    }
}

QCoro::Task<> checkConversationMessage(DocumentDatabase *database, WriteBatch::Write write, QString uid,
                                       QStringList segments)
{
    const QString other = otherOf(segments.at(1), uid);
    if (!isWrite(write.kind, {Kind::Set, Kind::Create}))
        refuseChat(QStringLiteral("Messages are only added."));
    if (str(write.data, QStringLiteral("senderUid")) != uid || write.data.contains(QStringLiteral("isHiddenByModerator")))
        refuseChat(QStringLiteral("A message is its sender's own."));
    const bool messageExists = co_await exists(database, write.path);
    if (messageExists) {
        if (write.kind == Kind::Create)
            co_return; // refused by the database as existing
        refuseChat(QStringLiteral("Messages are not changed."));
    }
    const DocumentSnapshot conversation = co_await database->getDocument(DocumentPath(conversationsName, segments.at(1)));
    if (!conversation.exists) {
        if (segments.at(3) != QLatin1String("request"))
            refuseChat(QStringLiteral("A chat begins with its request."));
        // The request message comes with the new conversation and is held to the same choice.
        co_await refuseIfPrivate(database, other, uid);
    } else if (str(conversation.data, QStringLiteral("status")) != QStringLiteral("accepted")) {
        refuseChat(QStringLiteral("The chat request is not accepted."));
    }
    co_await refuseIfBlocked(database, other, uid);
    co_await refuseIfGone(database, other);
}

bool isOwnArrayChange(const QVariant &value, const QString &uid, FieldValue::Kind kind)
{
    const FieldValue *change = FieldValue::from(value);
    return change && change->kind == kind && change->operand == QVariant(QVariantList{uid});
}

QCoro::Task<> checkGroupDocument(DocumentDatabase *database, WriteBatch::Write write, QString uid)
{
    if (write.kind != Kind::Update)
        refuseChat(QStringLiteral("Groups are made and removed by the server."));
    const DocumentSnapshot stored = co_await database->getDocument(write.path);
    if (!stored.exists)
        co_return;
    const ChatGroup group = ChatGroup::fromDocument(write.path.id(), stored.data);
    const bool member = group.members.contains(uid);
    const bool invited = group.invited.contains(uid);
    if (!member && !invited)
        refuseChat(QStringLiteral("Only members and invited riders change a group."));
    QStringList allowed = lastMessageKeys(uid);
    allowed << QStringLiteral("members") << QStringLiteral("invited");
    if (!onlyKeys(write.data, allowed))
        refuseChat(QStringLiteral("Only the own membership, read mark and message change."));
    if (write.data.contains(QStringLiteral("members"))) {
        const QVariant change = write.data.value(QStringLiteral("members"));
        const bool joins = isOwnArrayChange(change, uid, FieldValue::Kind::ArrayUnion) && invited;
        if (!joins && !isOwnArrayChange(change, uid, FieldValue::Kind::ArrayRemove))
            refuseChat(QStringLiteral("Riders join when invited and leave by themselves."));
    }
    if (write.data.contains(QStringLiteral("invited"))
        && !isOwnArrayChange(write.data.value(QStringLiteral("invited")), uid, FieldValue::Kind::ArrayRemove))
        refuseChat(QStringLiteral("Riders answer only their own invitation."));
    if (writesLastMessage(write.data)
        && (write.data.value(QStringLiteral("lastMessageSenderUid")) != QVariant(uid) || !member))
        refuseChat(QStringLiteral("The last message is a member's own."));
}

QCoro::Task<> checkGroupMessage(DocumentDatabase *database, WriteBatch::Write write, QString uid, QStringList segments)
{
    if (!isWrite(write.kind, {Kind::Set, Kind::Create}))
        refuseChat(QStringLiteral("Messages are only added."));
    if (str(write.data, QStringLiteral("senderUid")) != uid || write.data.contains(QStringLiteral("isHiddenByModerator")))
        refuseChat(QStringLiteral("A message is its sender's own."));
    const bool groupMessageExists = co_await exists(database, write.path);
    if (groupMessageExists)
        refuseChat(QStringLiteral("Messages are not changed."));
    const DocumentSnapshot group = co_await database->getDocument(DocumentPath(groupsName, segments.at(1)));
    if (!ChatGroup::fromDocument(segments.at(1), group.data).members.contains(uid))
        refuseChat(QStringLiteral("Only members write in a group."));
}

QCoro::Task<> checkChatWrite(DocumentDatabase *database, WriteBatch::Write write, QString uid)
{
    const QStringList segments = write.path.toString().split(QLatin1Char('/'));
    const bool conversation = segments.at(0) == conversationsName;
    if (!conversation && segments.at(0) != groupsName)
        co_return;
    if (uid.isEmpty())
        refuseChat(QStringLiteral("Sign-in required."));
    const bool message = segments.size() == 4 && segments.at(2) == QLatin1String("messages");
    if (segments.size() != 2 && !message)
        refuseChat(QStringLiteral("Nothing else is kept below a chat."));
    if (conversation && message)
        co_await checkConversationMessage(database, write, uid, segments);
    else if (conversation)
        co_await checkConversationDocument(database, write, uid, segments.at(1));
    else if (message)
        co_await checkGroupMessage(database, write, uid, segments);
    else
        co_await checkGroupDocument(database, write, uid);
}

bool filtersOn(const Query &query, const QStringList &fields, const QString &uid)
{
    for (const Query::Filter &filter : query.filters()) {
        if (fields.contains(filter.field) && filter.op == Query::Op::ArrayContains && filter.value == QVariant(uid))
            return true;
    }
    return false;
}

// Reads of a group's messages need membership; of the group itself, membership or an invitation.
QCoro::Task<> checkGroupRead(DocumentDatabase *database, QString groupId, QString uid, bool messages)
{
    const DocumentSnapshot stored = co_await database->getDocument(DocumentPath(groupsName, groupId));
    if (!stored.exists && !messages)
        co_return;
    const ChatGroup group = ChatGroup::fromDocument(groupId, stored.data);
    if (group.members.contains(uid) || (!messages && group.invited.contains(uid)))
        co_return;
    refuseChat(QStringLiteral("Only the group's riders read it."));
}

QCoro::Task<> checkChatRead(DocumentDatabase *database, RuledDocumentDatabase::Read read, QString uid)
{
    const QString path = read.document ? read.document->toString() : read.query->collection().toString();
    const QStringList segments = path.split(QLatin1Char('/'));
    const bool conversation = segments.at(0) == conversationsName;
    if (!conversation && segments.at(0) != groupsName)
        co_return;
    if (uid.isEmpty())
        refuseChat(QStringLiteral("Sign-in required."));
    if (segments.size() == 1) {
        if (!read.query || !filtersOn(*read.query, ownListFields(conversation), uid))
            refuseChat(QStringLiteral("Riders list only their own chats."));
        co_return;
    }
    if (conversation) {
        otherOf(segments.at(1), uid);
        co_return;
    }
    co_await checkGroupRead(database, segments.at(1), uid, segments.size() > 2);
}

} // namespace

void registerLocalChatRules(RuledDocumentDatabase &rules, DocumentDatabase &database)
{
    rules.addRule([database = &database](WriteBatch::Write write, QString uid) {
        return checkChatWrite(database, std::move(write), std::move(uid));
    });
    rules.addReadRule([database = &database](RuledDocumentDatabase::Read read, QString uid) {
        return checkChatRead(database, std::move(read), std::move(uid));
    });
}
