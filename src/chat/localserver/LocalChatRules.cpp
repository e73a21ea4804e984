#include "LocalChatRules.h"
#include "WithheldPositions.h"

#include "records/ChatRecords.h"
#include "records/ChatWrittenFields.h"
#include "repository/ChatErrors.h"
#include "repository/ChatRepository.h"

#include "RiderBlocks.h"
#include "SocialIds.h"

#include "backend/FieldValue.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "backend/local/WrittenTime.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QStringList>

namespace {

using Kind = WriteBatch::Write::Kind;

const QString conversationsName = QStringLiteral("conversations");
const QString groupsName = QStringLiteral("groups");

// One write of a batch to a chat, with what its checks need beside it.
struct ChatWrite
{
    DocumentDatabase *database = nullptr;
    const Clock *clock = nullptr;
    WriteBatch::Write write;
    // Every write of the batch, this one included.
    QList<WriteBatch::Write> batch;
    QString uid;
};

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

// A rider who blocked another still may write to them, but sends them no position while the block
// stands: the friends map keeps it from them as well.
QCoro::Task<> refusePositionToBlocked(DocumentDatabase *database, QString writer, QString other, QVariantMap message)
{
    if (!message.contains(QStringLiteral("location")))
        co_return;
    const bool blocked = co_await exists(database, SocialIds::blockRecord(writer, other));
    if (blocked)
        refuseChat(QStringLiteral("A rider you blocked is sent no position."));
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

// Every field a rider writes into a chat holds its record's kind within its bound: a read mark is a
// time, a text no longer than the composer lets it be.
void refuseUnlessWritten(const WrittenFields &record, const QVariantMap &fields)
{
    if (const std::optional<QString> refusal = record.refusal(fields))
        refuseChat(*refusal);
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

// What a chat shows of `message` as its last one: the first characters of its text, or the
// position label in the language of its sender.
bool isPreviewOf(const QVariant &preview, const QVariantMap &message)
{
    if (preview.typeId() != QMetaType::QString)
        return false;
    if (message.value(QStringLiteral("location")).typeId() == QMetaType::QVariantMap)
        return ChatRepository::locationPreviews().contains(preview.toString());
    const QString text = str(message, QStringLiteral("text")).value_or(QString());
    return preview.toString() == Graphemes::left(text, ChatError::previewLength);
}

// The messages that the batch adds below the chat at `chatPath`.
QList<QVariantMap> messagesAddedBy(const QList<WriteBatch::Write> &batch, const QString &chatPath)
{
    const QString prefix = chatPath + QStringLiteral("/messages/");
    QList<QVariantMap> added;
    for (const WriteBatch::Write &write : batch) {
        const QString path = write.path.toString();
        if (path.startsWith(prefix) && path.indexOf(QLatin1Char('/'), prefix.size()) < 0
            && isWrite(write.kind, {Kind::Set, Kind::Create}))
            added.append(write.data);
    }
    return added;
}

// The last-message fields of `fields` show a message that the writer adds in the same batch: its
// sender, its time and its preview. A preview with no message behind it would show words
// that no thread holds and no report reaches.
bool showsOwnNewMessage(const ChatWrite &chat, const QVariantMap &fields)
{
    for (const QString &field : lastMessageDisplayFields) {
        if (!fields.contains(field))
            return false;
    }
    if (fields.value(QStringLiteral("lastMessageSenderUid")) != QVariant(chat.uid))
        return false;
    const QVariant at = fields.value(QStringLiteral("lastMessageAtEpochMillis"));
    for (const QVariantMap &message : messagesAddedBy(chat.batch, chat.write.path.toString())) {
        if (message.value(QStringLiteral("senderUid")) == QVariant(chat.uid)
            && message.value(QStringLiteral("createdAtEpochMillis")) == at
            && isPreviewOf(fields.value(QStringLiteral("lastMessageText")), message))
            return true;
    }
    return false;
}

// Every time field of `fields` among `timeFields` lies near the backend's clock.
bool datedNow(const ChatWrite &chat, const QVariantMap &fields, const QStringList &timeFields)
{
    for (const QString &field : timeFields) {
        if (fields.contains(field) && !writtentime::isNearNow(fields.value(field), chat.clock->nowMs()))
            return false;
    }
    return true;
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

// The fields of a new conversation, as the request's writer sets them.
const QStringList newConversationKeys{QStringLiteral("participants"),
                                      QStringLiteral("status"),
                                      QStringLiteral("requestedBy"),
                                      QStringLiteral("requestedTo"),
                                      QStringLiteral("participantInfo"),
                                      QStringLiteral("lastMessageText"),
                                      QStringLiteral("lastMessageSenderUid"),
                                      QStringLiteral("lastMessageAtEpochMillis"),
                                      QStringLiteral("createdAtEpochMillis"),
                                      QStringLiteral("updatedAtEpochMillis"),
                                      QStringLiteral("readAt")};

// Equal keys with values of the same kind and value; two nulls are equal.
bool sameEntry(const QVariantMap &written, const QVariantMap &recorded)
{
    if (written.keys() != recorded.keys())
        return false;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const QVariant &value = written.value(it.key());
        if (value.typeId() != it.value().typeId()
            || (value.typeId() != QMetaType::Nullptr && value != it.value()))
            return false;
    }
    return true;
}

// A chat shows each of its riders as their record does (name, picture and tick), and nobody else:
// the recipient reads the request under the name, picture and tick it carries, and the image cache
// fetches that picture, so a made-up entry would pass the writer off as someone else or let an
// outside address learn when the list was opened. The writer's client copies both records just
// before it writes the request.
QCoro::Task<bool> showsRidersAsRecorded(DocumentDatabase *database, QVariant info, QStringList riders)
{
    if (info.typeId() != QMetaType::QVariantMap || info.toMap().size() != riders.size())
        co_return false;
    const QVariantMap entries = info.toMap();
    for (const QString &rider : std::as_const(riders)) {
        const QVariant entry = entries.value(rider);
        if (entry.typeId() != QMetaType::QVariantMap)
            co_return false;
        const DocumentSnapshot record = co_await database->getDocument(SocialIds::userDocument(rider));
        if (!record.exists || !sameEntry(entry.toMap(), ChatParticipant::fromMap(rider, record.data).asFirestoreData()))
            co_return false;
    }
    co_return true;
}

// A new request has been read by its writer alone: a mark for the other rider would hide it from
// their unread count.
bool readByWriterAlone(const QVariantMap &data, const QString &uid, const QString &other)
{
    const QVariant marks = data.value(QStringLiteral("readAt"));
    if (!marks.isValid())
        return true;
    if (marks.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap readAt = marks.toMap();
    for (auto it = readAt.cbegin(); it != readAt.cend(); ++it) {
        const int kind = it.value().typeId();
        const bool unread = (kind == QMetaType::LongLong || kind == QMetaType::Int) && it.value().toLongLong() == 0;
        if (it.key() != uid && (it.key() != other || !unread))
            return false;
    }
    return true;
}

bool isNewConversation(const QVariantMap &data, const QString &uid, const QString &other)
{
    const Conversation conversation = Conversation::fromDocument(QString(), data);
    const QStringList participants{Conversation::idFor(uid, other).split(QLatin1Char('_'))};
    return data.value(QStringLiteral("status")) == QVariant(QStringLiteral("pending"))
        && conversation.participants == participants && conversation.requestedBy == uid
        && conversation.requestedTo == other && conversation.lastMessageSenderUid == uid;
}

QCoro::Task<> checkConversationDocument(ChatWrite chat, QString id)
{
    DocumentDatabase *database = chat.database;
    const WriteBatch::Write &write = chat.write;
    const QString &uid = chat.uid;
    const QString other = otherOf(id, uid);
    const DocumentSnapshot stored = co_await database->getDocument(write.path);
    if (isWrite(write.kind, {Kind::Delete, Kind::DeleteExisting}))
        refuseChat(QStringLiteral("Chats are not deleted."));
    refuseUnlessWritten(conversationWrittenFields(), write.data);
    if (isWrite(write.kind, {Kind::Set, Kind::Merge, Kind::Create})) {
        if (stored.exists && write.kind == Kind::Create)
            co_return; // the database refuses it as existing, so the writer goes on into that chat
        if (stored.exists)
            refuseChat(QStringLiteral("The chat exists already."));
        if (!isNewConversation(write.data, uid, other) || !onlyKeys(write.data, newConversationKeys)
            || !readByWriterAlone(write.data, uid, other))
            refuseChat(QStringLiteral("A new chat is a request from its writer."));
        const bool recorded = co_await showsRidersAsRecorded(database, write.data.value(QStringLiteral("participantInfo")),
                                                             {uid, other});
        if (!recorded)
            refuseChat(QStringLiteral("A chat shows its riders as their records do."));
        if (!datedNow(chat, write.data, {QStringLiteral("createdAtEpochMillis"), QStringLiteral("updatedAtEpochMillis")})
            || !showsOwnNewMessage(chat, write.data))
            refuseChat(QStringLiteral("A new chat shows its request message, written now."));
        co_await refuseIfBlocked(database, other, uid);
        co_await refuseIfPrivate(database, other, uid);
        co_return;
    }
    if (!stored.exists)
        co_return; // the update fails as the database says
    const Conversation conversation = Conversation::fromDocument(id, stored.data);
    if (!onlyKeys(write.data, answerKeys(uid) + lastMessageKeys(uid)))
        refuseChat(QStringLiteral("Only the own read mark, the answer and the last message change."));
    if (!datedNow(chat, write.data, {QStringLiteral("updatedAtEpochMillis")}))
        refuseChat(QStringLiteral("A chat changes now."));
    if (write.data.contains(QStringLiteral("status"))) {
        const QVariant status = write.data.value(QStringLiteral("status"));
        if (conversation.requestedTo != uid)
            refuseChat(QStringLiteral("Only the rider asked answers a chat request."));
        if (status != QVariant(QStringLiteral("accepted")) && status != QVariant(QStringLiteral("declined")))
            refuseChat(QStringLiteral("A request is accepted or declined."));
    }
    if (writesLastMessage(write.data)) {
        if (!showsOwnNewMessage(chat, write.data))
            refuseChat(QStringLiteral("The last message is the writer's own, added with it."));
        if (conversation.status != QLatin1String("accepted"))
            refuseChat(QStringLiteral("The chat request is not accepted."));
        co_await refuseIfBlocked(database, other, uid);
        co_await refuseIfGone(database, other);
    }
}

// A message is its sender's own, dated now, and is only ever added.
void checkNewMessageFields(const ChatWrite &chat)
{
    if (!isWrite(chat.write.kind, {Kind::Set, Kind::Create}))
        refuseChat(QStringLiteral("Messages are only added."));
    const QVariantMap &data = chat.write.data;
    if (str(data, QStringLiteral("senderUid")) != chat.uid)
        refuseChat(QStringLiteral("A message is its sender's own."));
    // Another field (a picture address, say), or a map where the text belongs, would reach the other
    // riders' listeners with no screen that means to show it.
    refuseUnlessWritten(messageWrittenFields(), data);
    if (!writtentime::isNearNow(data.value(QStringLiteral("createdAtEpochMillis")), chat.clock->nowMs()))
        refuseChat(QStringLiteral("A message is dated when it is written."));
}

// The batch creates the conversation at `path` (which its own check holds to the request's rule).
bool createsConversation(const QList<WriteBatch::Write> &batch, const DocumentPath &path)
{
    for (const WriteBatch::Write &write : batch) {
        if (write.path == path && isWrite(write.kind, {Kind::Set, Kind::Create}))
            return true;
    }
    return false;
}

QCoro::Task<> checkConversationMessage(ChatWrite chat, QStringList segments)
{
    DocumentDatabase *database = chat.database;
    const QString &uid = chat.uid;
    const QString other = otherOf(segments.at(1), uid);
    checkNewMessageFields(chat);
    const bool messageExists = co_await exists(database, chat.write.path);
    if (messageExists) {
        if (chat.write.kind == Kind::Create)
            co_return; // refused by the database as existing
        refuseChat(QStringLiteral("Messages are not changed."));
    }
    const DocumentPath conversationPath(conversationsName, segments.at(1));
    const DocumentSnapshot conversation = co_await database->getDocument(conversationPath);
    if (!conversation.exists) {
        // The request message comes only with its new conversation, which is held to the other
        // rider's choice and shows it as the last message.
        if (segments.at(3) != QLatin1String("request") || !createsConversation(chat.batch, conversationPath))
            refuseChat(QStringLiteral("A chat begins with its request."));
        co_await refuseIfPrivate(database, other, uid);
    } else if (str(conversation.data, QStringLiteral("status")) != QStringLiteral("accepted")) {
        refuseChat(QStringLiteral("The chat request is not accepted."));
    }
    co_await refuseIfBlocked(database, other, uid);
    co_await refusePositionToBlocked(database, uid, other, chat.write.data);
    co_await refuseIfGone(database, other);
}

bool isOwnArrayChange(const QVariant &value, const QString &uid, FieldValue::Kind kind)
{
    const FieldValue *change = FieldValue::from(value);
    return change && change->kind == kind && change->operand == QVariant(QVariantList{uid});
}

// An invitation made before a block does not outlast it: while the group's maker or one of its
// members blocks the invited rider, that rider does not join, however old the invitation.
QCoro::Task<> refuseJoinPastBlock(DocumentDatabase *database, ChatGroup group, QString uid)
{
    QStringList riders = group.members;
    if (!riders.contains(group.createdBy))
        riders.append(group.createdBy);
    for (const QString &rider : std::as_const(riders)) {
        const bool blocked = co_await RiderBlocks::hasBlocked(*database, rider, uid);
        if (blocked)
            refuseChat(QStringLiteral("A rider of this group blocked you."));
    }
}

QCoro::Task<> checkGroupDocument(ChatWrite chat)
{
    const WriteBatch::Write &write = chat.write;
    const QString &uid = chat.uid;
    if (write.kind != Kind::Update)
        refuseChat(QStringLiteral("Groups are made and removed by the server."));
    refuseUnlessWritten(groupWrittenFields(), write.data);
    const DocumentSnapshot stored = co_await chat.database->getDocument(write.path);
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
    if (!datedNow(chat, write.data, {QStringLiteral("updatedAtEpochMillis")}))
        refuseChat(QStringLiteral("A group changes now."));
    if (write.data.contains(QStringLiteral("members"))) {
        const QVariant change = write.data.value(QStringLiteral("members"));
        const bool joins = isOwnArrayChange(change, uid, FieldValue::Kind::ArrayUnion) && invited;
        if (!joins && !isOwnArrayChange(change, uid, FieldValue::Kind::ArrayRemove))
            refuseChat(QStringLiteral("Riders join when invited and leave by themselves."));
        if (joins)
            co_await refuseJoinPastBlock(chat.database, group, uid);
    }
    if (write.data.contains(QStringLiteral("invited"))
        && !isOwnArrayChange(write.data.value(QStringLiteral("invited")), uid, FieldValue::Kind::ArrayRemove))
        refuseChat(QStringLiteral("Riders answer only their own invitation."));
    if (writesLastMessage(write.data) && (!member || !showsOwnNewMessage(chat, write.data)))
        refuseChat(QStringLiteral("The last message is a member's own, added with it."));
}

QCoro::Task<> checkGroupMessage(ChatWrite chat, QStringList segments)
{
    checkNewMessageFields(chat);
    const bool groupMessageExists = co_await exists(chat.database, chat.write.path);
    if (groupMessageExists)
        refuseChat(QStringLiteral("Messages are not changed."));
    const DocumentSnapshot group = co_await chat.database->getDocument(DocumentPath(groupsName, segments.at(1)));
    if (!ChatGroup::fromDocument(segments.at(1), group.data).members.contains(chat.uid))
        refuseChat(QStringLiteral("Only members write in a group."));
}

QCoro::Task<> checkChatWrite(ChatWrite chat)
{
    const QStringList segments = chat.write.path.toString().split(QLatin1Char('/'));
    const bool conversation = segments.at(0) == conversationsName;
    if (!conversation && segments.at(0) != groupsName)
        co_return;
    if (chat.uid.isEmpty())
        refuseChat(QStringLiteral("Sign-in required."));
    const bool message = segments.size() == 4 && segments.at(2) == QLatin1String("messages");
    if (segments.size() != 2 && !message)
        refuseChat(QStringLiteral("Nothing else is kept below a chat."));
    if (conversation && message)
        co_await checkConversationMessage(std::move(chat), segments);
    else if (conversation)
        co_await checkConversationDocument(std::move(chat), segments.at(1));
    else if (message)
        co_await checkGroupMessage(std::move(chat), segments);
    else
        co_await checkGroupDocument(std::move(chat));
}

QCoro::Task<> checkChatBatch(DocumentDatabase *database, const Clock *clock, QList<WriteBatch::Write> writes, QString uid)
{
    for (const WriteBatch::Write &write : std::as_const(writes))
        co_await checkChatWrite(ChatWrite{database, clock, write, writes, uid});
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

void registerLocalChatRules(RuledDocumentDatabase &rules, DocumentDatabase &database, const Clock &clock)
{
    rules.addBatchRule([database = &database, clock = &clock](QList<WriteBatch::Write> writes, QString uid) {
        return checkChatBatch(database, clock, std::move(writes), std::move(uid));
    });
    rules.addReadRule([database = &database](RuledDocumentDatabase::Read read, QString uid) {
        return checkChatRead(database, std::move(read), std::move(uid));
    });
    registerWithheldPositions(rules, database);
}
