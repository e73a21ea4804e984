#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The plain records of the chat, read leniently from their documents ("conversations/{id}",
// "groups/{id}" and their "messages"): a missing or mistyped value becomes its default, never an
// error. Time stamps are milliseconds since 1970.

// The position of a position message.
struct SharedLocation
{
    double lat = 0;
    double lng = 0;

    // None without a dictionary or unless both "lat" and "lng" are numbers.
    static std::optional<SharedLocation> from(const std::optional<QVariantMap> &data);

    bool operator==(const SharedLocation &) const = default;
};

// A rider's public profile as it was when a conversation or group was created.
struct ChatParticipant
{
    QString uid;
    QString username;
    std::optional<QString> avatarUrl;
    bool isVerified = false;

    // The participant map of a document: "username", "avatarUrl" (null without one) and
    // "isVerified"; the uid is the map's key and is not repeated.
    QVariantMap asFirestoreData() const;
    // Reads the participant map stored under `uid`.
    static ChatParticipant fromMap(const QString &uid, const QVariantMap &data);

    bool operator==(const ChatParticipant &) const = default;
};

// One message of a one-to-one or group thread. "isHiddenByModerator" is not read here: the
// listeners that show threads leave hidden messages out.
struct ChatMessage
{
    QString id;
    QString senderUid;
    QString text; // empty for a position message
    qint64 createdAtEpochMillis = 0;
    std::optional<SharedLocation> location;
    // A position the reader is not shown while a block stands between sender and reader.
    bool locationWithheld = false;

    static ChatMessage fromDocument(const QString &id, const QVariantMap &data);

    bool operator==(const ChatMessage &) const = default;
};

// One one-to-one chat; it begins as a request ("pending"), then is "accepted" or "declined".
struct Conversation
{
    QString id;
    QStringList participants; // the two rider ids, ascending
    QString status = QStringLiteral("pending");
    QString requestedBy;
    QString requestedTo;
    QMap<QString, ChatParticipant> participantInfo;
    QString lastMessageText;
    QString lastMessageSenderUid;
    qint64 lastMessageAtEpochMillis = 0;
    qint64 createdAtEpochMillis = 0;
    qint64 updatedAtEpochMillis = 0;
    // Up to when each rider has seen the chat; no entry (or 0) means nothing seen.
    QMap<QString, qint64> readAt;

    static Conversation fromDocument(const QString &id, const QVariantMap &data);
    // The identifier of the two riders' conversation: both ids sorted by code points, joined by "_".
    static QString idFor(const QString &a, const QString &b);
    // The first participant other than `me`, from the snapshot when there is one; a participant with
    // only its id (empty when there is no other) otherwise.
    ChatParticipant other(const QString &me) const;
    QString otherUid(const QString &me) const;
    // The later of the last message and the last change: what the lists sort by.
    qint64 activity() const { return std::max(lastMessageAtEpochMillis, updatedAtEpochMillis); }

    bool operator==(const Conversation &) const = default;
};

// One group chat.
struct ChatGroup
{
    QString id;
    QString name;
    QString createdBy;
    QStringList members;
    QStringList invited;
    QMap<QString, ChatParticipant> memberInfo;
    QString lastMessageText;
    QString lastMessageSenderUid;
    qint64 lastMessageAtEpochMillis = 0;
    qint64 createdAtEpochMillis = 0;
    qint64 updatedAtEpochMillis = 0;
    QMap<QString, qint64> readAt;

    static ChatGroup fromDocument(const QString &id, const QVariantMap &data);
    qint64 activity() const { return std::max(lastMessageAtEpochMillis, updatedAtEpochMillis); }

    bool operator==(const ChatGroup &) const = default;
};

// Whether a moderator hid a message: only a real boolean true counts.
bool isHiddenByModerator(const QVariantMap &messageData);

// Whether the last message of a thread waits for `me`: someone else wrote it after `me`'s read mark
// (or at all, without a mark).
bool hasUnreadFromOthers(const QString &lastSenderUid, qint64 lastMessageAt, const QMap<QString, qint64> &readAt,
                         const QString &me);
