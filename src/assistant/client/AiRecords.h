#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The plain values read from the answers of the assistant's server functions. Every reader is
// lenient and never fails: a missing key or a value of another kind reads the field's default.
//   text            the value when it is text, else the default (empty unless said otherwise)
//   whole number    the value when it is a number (a flag counts 1 or 0, see DictionaryReaders.h),
//                   its fraction cut toward zero; else 0
//   decimal number  the value when it is a finite integer or floating-point number (never a flag)
//   flag            the value when it is a real boolean; else false
//   list of records the value when it is a list whose elements are all dictionaries; else empty
//   nested record   the value when it is a dictionary; else empty, so all its fields read defaults

// The rider's assistant status (answer of "aiStatus"); "wish" is a nested record of the answer and
// "followUp" one inside "wish".
struct AiStatus
{
    Q_GADGET
    QML_VALUE_TYPE(aiStatus)
    QML_UNCREATABLE("A status is read from the server's answer.")
    // The assistant chat is switched on.
    Q_PROPERTY(bool available MEMBER available CONSTANT)
    // Token budget of one chat; 0 when the server sent none.
    Q_PROPERTY(qint64 chatTokenLimit MEMBER chatTokenLimit CONSTANT)
    // Most characters of one chat message; 0 when the server sent none.
    Q_PROPERTY(qint64 messageMaxChars MEMBER messageMaxChars CONSTANT)
    // Chat messages the rider may still send today.
    Q_PROPERTY(qint64 messagesLeftToday MEMBER messagesLeftToday CONSTANT)
    // Images the rider may still send in the current image window.
    Q_PROPERTY(qint64 imagesLeft MEMBER imagesLeft CONSTANT)
    // Most images of one chat message.
    Q_PROPERTY(qint64 maxImagesPerMessage MEMBER maxImagesPerMessage CONSTANT)
    // A weekly suggestion can be submitted now.
    Q_PROPERTY(bool wishAvailable MEMBER wishAvailable CONSTANT)
    // The time of the next possible suggestion (ms since 1970); null when the server sent none.
    Q_PROPERTY(QVariant wishNextAt READ wishNextAtValue CONSTANT)
    // Shortest and longest suggestion text, most images of one suggestion; 0 when not sent.
    Q_PROPERTY(qint64 wishMinChars MEMBER wishMinChars CONSTANT)
    Q_PROPERTY(qint64 wishMaxChars MEMBER wishMaxChars CONSTANT)
    Q_PROPERTY(qint64 wishMaxImages MEMBER wishMaxImages CONSTANT)
    // The open follow-up question about the rider's suggestion; null when there is none.
    Q_PROPERTY(QVariant wishFollowUp READ wishFollowUpValue CONSTANT)
    // Number of the current follow-up round; 0 when there is none.
    Q_PROPERTY(qint64 wishRound MEMBER wishRound CONSTANT)
    // Most messages of the follow-up exchange (never below 1).
    Q_PROPERTY(qint64 wishMaxMessages MEMBER wishMaxMessages CONSTANT)

public:
    bool available = false;
    qint64 chatTokenLimit = 0;
    qint64 messageMaxChars = 0;
    qint64 messagesLeftToday = 0;
    qint64 imagesLeft = 0;
    qint64 maxImagesPerMessage = 0;
    bool wishAvailable = false;
    std::optional<double> wishNextAt;
    qint64 wishMinChars = 0;
    qint64 wishMaxChars = 0;
    qint64 wishMaxImages = 0;
    std::optional<QString> wishFollowUp; // never an empty text
    qint64 wishRound = 0;
    qint64 wishMaxMessages = 5;

    static AiStatus fromAnswer(const QVariantMap &answer);

    QVariant wishNextAtValue() const;
    QVariant wishFollowUpValue() const;

    bool operator==(const AiStatus &) const = default;
};

// One message of a chat. The id is made on the device each time a message is created or read and is
// never sent; `role` is "user" or "assistant" (for stored chats whatever the server sends).
struct AiMessage
{
    QUuid id;
    QString role;
    QString text;

    // A message with a fresh id.
    static AiMessage make(QString role, QString text);

    bool operator==(const AiMessage &) const = default;
};

// One entry of the chat history (a record of "chats" of "aiChatList").
struct AiChatSummary
{
    QString id;
    QString title;
    bool closed = false;

    static AiChatSummary fromRecord(const QVariantMap &record);
    bool operator==(const AiChatSummary &) const = default;
};

// The answer of "aiChatSend".
struct AiReply
{
    QString chatId;
    QString reply;
    qint64 tokens = 0;
    qint64 tokenLimit = 0;
    bool closed = false;

    static AiReply fromAnswer(const QVariantMap &answer);
    bool operator==(const AiReply &) const = default;
};

// The answer of "aiChatGet"; `id` is the one asked for when the answer has none. Its messages get
// fresh ids on every read.
struct AiChatDetail
{
    QString id;
    bool closed = false;
    qint64 tokens = 0;
    qint64 tokenLimit = 0;
    QList<AiMessage> messages;

    static AiChatDetail fromAnswer(const QVariantMap &answer, const QString &askedId);
};

// The answer of "aiWishSubmit".
struct AiWishResult
{
    Q_GADGET
    QML_VALUE_TYPE(aiWishResult)
    QML_UNCREATABLE("A result is read from the server's answer.")
    // The server's reply to the suggestion; empty when it sent none.
    Q_PROPERTY(QString reply MEMBER reply CONSTANT)
    // The time of the next possible suggestion (ms since 1970); 0 when the server sent none.
    Q_PROPERTY(double nextAt MEMBER nextAt CONSTANT)
    // The server still weighs the suggestion.
    Q_PROPERTY(bool pending MEMBER pending CONSTANT)
    // The server's follow-up question; null when there is none.
    Q_PROPERTY(QVariant followUp READ followUpValue CONSTANT)
    // Number of the follow-up round; 0 when there is none.
    Q_PROPERTY(qint64 round MEMBER round CONSTANT)
    // Most messages of the follow-up exchange (never below 1).
    Q_PROPERTY(qint64 maxMessages MEMBER maxMessages CONSTANT)

public:
    QString reply;
    double nextAt = 0;
    bool pending = false;
    std::optional<QString> followUp; // never an empty text
    qint64 round = 0;
    qint64 maxMessages = 5;

    static AiWishResult fromAnswer(const QVariantMap &answer);
    QVariant followUpValue() const;

    bool operator==(const AiWishResult &) const = default;
};

// One suggestion of the review list (a record of "items" of "aiWishReviewList").
struct AiWishItem
{
    QString id;
    QString category;
    qint64 score = 0;
    QString summary;
    QString text;
    qint64 imageCount = 0;
    QString user;

    static AiWishItem fromRecord(const QVariantMap &record);
    bool operator==(const AiWishItem &) const = default;
};

// Reading rules shared by the records and the failures of the assistant client.
namespace AiReading {

// The records of the list under `key`: every element when all are dictionaries, else none at all.
QList<QVariantMap> records(const QVariantMap &dictionary, const QString &key);
// The dictionary under `key`, or an empty one.
QVariantMap nested(const QVariantMap &dictionary, const QString &key);
// A finite integer or floating-point number under `key`; never a flag or text.
std::optional<double> decimal(const QVariantMap &dictionary, const QString &key);
// The boolean under `key`; false for anything else.
bool flag(const QVariantMap &dictionary, const QString &key);
// The text under `key`, or empty text.
QString text(const QVariantMap &dictionary, const QString &key);

} // namespace AiReading

Q_DECLARE_METATYPE(AiStatus)
Q_DECLARE_METATYPE(AiWishResult)
