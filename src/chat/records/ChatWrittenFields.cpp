/*
 * Builds the descriptions of what riders may write into messages, conversations and groups: one
 * set of named fields per record, each with a kind and, where needed, a bound. Each set is a
 * function-local static, built on the first call and handed out by reference from then on, so
 * callers share one unchanging instance. Smaller sets nest in larger ones: a position inside a
 * message, a rider's entry inside a conversation.
 */
#include "ChatWrittenFields.h"

namespace {

// Conversations and groups both take their preview's bound from here, the same 200 characters to
// which sendMessage cuts a group's preview, so the cut and the bound move together.
FieldKind lastMessagePreview()
{
    return FieldKind::text(messagePreviewLength);
}

// A rider's entry in a conversation's "participantInfo": what the backend knows of the rider.
const WrittenFields &participantWrittenFields()
{
    // avatarUrl alone accepts null, because a rider without a picture is stored with an explicit
    // null.
    static const WrittenFields fields(QStringLiteral("A chat's rider"),
                                      {{QStringLiteral("username"), FieldKind::text()},
                                       {QStringLiteral("avatarUrl"), FieldKind::text().orNull()},
                                       {QStringLiteral("isVerified"), FieldKind::flag()}});
    return fields;
}

} // namespace

const WrittenFields &messageWrittenFields()
{
    // Declared before the message's set, which names it: statics are destroyed in reverse order,
    // so the position's set outlives the message's.
    static const WrittenFields position(QStringLiteral("A position"),
                                        {{QStringLiteral("lat"), FieldKind::number(-90, 90)},
                                         {QStringLiteral("lng"), FieldKind::number(-180, 180)}});
    static const WrittenFields fields(QStringLiteral("A message"),
                                      {{QStringLiteral("senderUid"), FieldKind::text()},
                                       {QStringLiteral("text"), FieldKind::text(messageTextLimit)},
                                       {QStringLiteral("createdAtEpochMillis"), FieldKind::time()},
                                       {QStringLiteral("location"), FieldKind::record(position)}});
    return fields;
}

const WrittenFields &conversationWrittenFields()
{
    // participantInfo and readAt are keyed by rider id, so their keys cannot be listed by name;
    // mapOf describes the values alone.
    static const WrittenFields fields(
        QStringLiteral("A chat"),
        {{QStringLiteral("participants"), FieldKind::listOf(FieldKind::text(), 2)},
         {QStringLiteral("status"),
          FieldKind::oneOf({QStringLiteral("pending"), QStringLiteral("accepted"), QStringLiteral("declined")})},
         {QStringLiteral("requestedBy"), FieldKind::text()},
         {QStringLiteral("requestedTo"), FieldKind::text()},
         {QStringLiteral("participantInfo"), FieldKind::mapOf(FieldKind::record(participantWrittenFields()))},
         {QStringLiteral("lastMessageText"), lastMessagePreview()},
         {QStringLiteral("lastMessageSenderUid"), FieldKind::text()},
         {QStringLiteral("lastMessageAtEpochMillis"), FieldKind::time()},
         {QStringLiteral("createdAtEpochMillis"), FieldKind::time()},
         {QStringLiteral("updatedAtEpochMillis"), FieldKind::time()},
         {QStringLiteral("readAt"), FieldKind::mapOf(FieldKind::time())}});
    return fields;
}

const WrittenFields &groupWrittenFields()
{
    // name, createdBy, memberInfo and createdAtEpochMillis are read by ChatGroup but absent here,
    // since riders do not write them.
    static const WrittenFields fields(QStringLiteral("A group"),
                                      {{QStringLiteral("members"), FieldKind::listOf(FieldKind::text())},
                                       {QStringLiteral("invited"), FieldKind::listOf(FieldKind::text())},
                                       {QStringLiteral("lastMessageText"), lastMessagePreview()},
                                       {QStringLiteral("lastMessageSenderUid"), FieldKind::text()},
                                       {QStringLiteral("lastMessageAtEpochMillis"), FieldKind::time()},
                                       {QStringLiteral("updatedAtEpochMillis"), FieldKind::time()},
                                       {QStringLiteral("readAt"), FieldKind::mapOf(FieldKind::time())}});
    return fields;
}
