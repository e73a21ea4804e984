/*
 * Builds the chat records from loosely typed document maps and answers questions about them, such
 * as who the other rider is or whether something is unread. The helpers at the top check the
 * stored type before converting, so a malformed field falls back to an empty or absent value
 * instead of a converted guess. The records' factories combine these helpers field by field, and a
 * bad field does not stop the rest from being read.
 */
#include "ChatRecords.h"

#include "backend/FieldValue.h"
#include "text/DictionaryReaders.h"

#include <cmath>

namespace {

QString textOr(const QVariantMap &data, const QString &key, const QString &fallback = QString())
{
    return str(data, key).value_or(fallback);
}

QStringList textList(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    // The type must match exactly, since toList() would also convert some other types.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant &entry : value.toList()) {
        // One entry that is not text voids the whole list: ["a", 5] gives an empty list, not
        // ["a"].
        if (entry.typeId() != QMetaType::QString)
            return {};
        texts.append(entry.toString());
    }
    return texts;
}

QMap<QString, ChatParticipant> participantMap(const QVariantMap &data, const QString &key)
{
    QMap<QString, ChatParticipant> participants;
    const QVariant value = data.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return participants;
    const QVariantMap entries = value.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Unlike in textList(), a malformed entry is skipped alone and the other participants
        // stay. The map key becomes the participant's uid.
        if (it.value().typeId() == QMetaType::QVariantMap)
            participants.insert(it.key(), ChatParticipant::fromMap(it.key(), it.value().toMap()));
    }
    return participants;
}

QMap<QString, qint64> readMarks(const QVariantMap &data)
{
    QMap<QString, qint64> marks;
    const QVariant value = data.value(QStringLiteral("readAt"));
    if (value.typeId() != QMetaType::QVariantMap)
        return marks;
    const QVariantMap entries = value.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        marks.insert(it.key(), int64(QVariantMap{{it.key(), it.value()}}, it.key()));
    // int64() reads a value by key from a map, so each mark is wrapped in a one-entry map to pass
    // through the same conversion as the other timestamps.
    return marks;
}

// A coordinate: an integer or a finite floating-point value (a flag is no coordinate).
std::optional<double> coordinate(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    case QMetaType::Double:
        // NaN and the infinities are doubles too, but they name no place on a map.
        if (std::isfinite(value.toDouble()))
            return value.toDouble();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<SharedLocation> SharedLocation::from(const std::optional<QVariantMap> &data)
{
    if (!data)
        return std::nullopt;
    const std::optional<double> lat = coordinate(*data, QStringLiteral("lat"));
    const std::optional<double> lng = coordinate(*data, QStringLiteral("lng"));
    // Half a position is none: a valid lat with a missing or malformed lng yields nothing, never a
    // point with 0 filled in.
    if (!lat || !lng)
        return std::nullopt;
    return SharedLocation{*lat, *lng};
}

QVariantMap ChatParticipant::asFirestoreData() const
{
    // A missing avatar is written as an explicit null, so the key is present in either case.
    return {{QStringLiteral("username"), username},
            {QStringLiteral("avatarUrl"), avatarUrl ? QVariant(*avatarUrl) : nullValue()},
            {QStringLiteral("isVerified"), isVerified}};
}

ChatParticipant ChatParticipant::fromMap(const QString &uid, const QVariantMap &data)
{
    ChatParticipant participant;
    participant.uid = uid;
    participant.username = textOr(data, QStringLiteral("username"));
    // Stays optional, so a missing avatar can be told apart from a text, while a missing username
    // becomes empty.
    participant.avatarUrl = str(data, QStringLiteral("avatarUrl"));
    const QVariant verified = data.value(QStringLiteral("isVerified"));
    // toBool() alone would also accept the number 1 or the text "true"; only a stored boolean may
    // mark a rider as verified.
    participant.isVerified = verified.typeId() == QMetaType::Bool && verified.toBool();
    return participant;
}

ChatMessage ChatMessage::fromDocument(const QString &id, const QVariantMap &data)
{
    ChatMessage message;
    message.id = id;
    message.senderUid = textOr(data, QStringLiteral("senderUid"));
    message.text = textOr(data, QStringLiteral("text"));
    message.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    const QVariant location = data.value(QStringLiteral("location"));
    // Anything but a map leaves the location unset, and so does a map without two usable
    // coordinates.
    if (location.typeId() == QMetaType::QVariantMap)
        message.location = SharedLocation::from(location.toMap());
    const QVariant withheld = data.value(QStringLiteral("locationWithheld"));
    // Read independently of the location, so a message can carry the flag with or without a
    // position.
    message.locationWithheld = withheld.typeId() == QMetaType::Bool && withheld.toBool();
    return message;
}

Conversation Conversation::fromDocument(const QString &id, const QVariantMap &data)
{
    Conversation conversation;
    conversation.id = id;
    conversation.participants = textList(data, QStringLiteral("participants"));
    // A missing status counts as "pending", so an incomplete document never passes for an accepted
    // chat.
    conversation.status = textOr(data, QStringLiteral("status"), QStringLiteral("pending"));
    conversation.requestedBy = textOr(data, QStringLiteral("requestedBy"));
    conversation.requestedTo = textOr(data, QStringLiteral("requestedTo"));
    conversation.participantInfo = participantMap(data, QStringLiteral("participantInfo"));
    conversation.lastMessageText = textOr(data, QStringLiteral("lastMessageText"));
    conversation.lastMessageSenderUid = textOr(data, QStringLiteral("lastMessageSenderUid"));
    conversation.lastMessageAtEpochMillis = int64(data, QStringLiteral("lastMessageAtEpochMillis"));
    conversation.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    conversation.updatedAtEpochMillis = int64(data, QStringLiteral("updatedAtEpochMillis"));
    conversation.readAt = readMarks(data);
    return conversation;
}

QString Conversation::idFor(const QString &a, const QString &b)
{
    // QString compares UTF-16 units; code points order the same except across surrogates.
    const bool aFirst = a.toUcs4() < b.toUcs4();
    // The smaller uid goes first, so both riders arrive at the same id: ("bob", "amy") and ("amy",
    // "bob") both give "amy_bob". Changing the order would make existing chats unreachable under
    // their computed id.
    return (aFirst ? a : b) + QLatin1Char('_') + (aFirst ? b : a);
}

QString Conversation::otherUid(const QString &me) const
{
    // Takes the first uid that differs from `me`. The result is empty when the list is empty,
    // which is also what a malformed participants field leaves behind.
    for (const QString &uid : participants) {
        if (uid != me)
            return uid;
    }
    return {};
}

ChatParticipant Conversation::other(const QString &me) const
{
    const QString uid = otherUid(me);
    const auto found = participantInfo.constFind(uid);
    if (found != participantInfo.cend())
        return *found;
    // Without a stored snapshot the rider is still identified by uid, with the other fields at
    // their defaults; the uid itself is empty when there is no other participant.
    ChatParticipant participant;
    participant.uid = uid;
    return participant;
}

ChatGroup ChatGroup::fromDocument(const QString &id, const QVariantMap &data)
{
    ChatGroup group;
    group.id = id;
    group.name = textOr(data, QStringLiteral("name"));
    group.createdBy = textOr(data, QStringLiteral("createdBy"));
    // Members and invited riders are read as separate lists and not checked against each other, so
    // a uid can stand in both.
    group.members = textList(data, QStringLiteral("members"));
    group.invited = textList(data, QStringLiteral("invited"));
    group.memberInfo = participantMap(data, QStringLiteral("memberInfo"));
    group.lastMessageText = textOr(data, QStringLiteral("lastMessageText"));
    group.lastMessageSenderUid = textOr(data, QStringLiteral("lastMessageSenderUid"));
    group.lastMessageAtEpochMillis = int64(data, QStringLiteral("lastMessageAtEpochMillis"));
    group.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    group.updatedAtEpochMillis = int64(data, QStringLiteral("updatedAtEpochMillis"));
    group.readAt = readMarks(data);
    return group;
}

bool isHiddenByModerator(const QVariantMap &messageData)
{
    const QVariant hidden = messageData.value(QStringLiteral("isHiddenByModerator"));
    // Only a stored boolean true hides a message; a missing field or a value of another type
    // leaves it visible.
    return hidden.typeId() == QMetaType::Bool && hidden.toBool();
}

bool hasUnreadFromOthers(const QString &lastSenderUid, qint64 lastMessageAt, const QMap<QString, qint64> &readAt,
                         const QString &me)
{
    // An empty sender means nothing was written, and the rider's own last message needs no mark to
    // count as read.
    if (lastSenderUid.isEmpty() || lastSenderUid == me)
        return false;
    const auto mark = readAt.constFind(me);
    // The comparison is strict: with a mark of 1000, a message at 1000 is read and one at 1001 is
    // unread. Without a mark, a message with a time above 0 is unread, while a time of 0 is not.
    return mark != readAt.cend() ? lastMessageAt > *mark : lastMessageAt > 0;
}
