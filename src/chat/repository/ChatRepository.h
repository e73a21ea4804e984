#pragma once

#include "records/ChatRecords.h"

#include "backend/BackendError.h"
#include "backend/database/DocumentPath.h"
#include "backend/database/ListenerRegistration.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>

// The one way to one-to-one chats in the document database: the listeners on the signed-in rider's
// conversations, on one conversation and on its messages, and every write of a chat. A chat begins
// as a request: the first message creates the conversation "pending"; its sender cannot write again
// until the other rider answers by accepting, declining, or writing back (which accepts). Holds no
// state: the signed-in rider is read at every call. Callbacks run on the main thread.
class ChatRepository
{
public:
    using ConversationsCallback = std::function<void(const QList<Conversation> &)>;
    using ConversationCallback = std::function<void(const std::optional<Conversation> &)>;
    using MessagesCallback = std::function<void(const QList<ChatMessage> &)>;
    using ErrorCallback = std::function<void(const BackendError &)>;

    // The newest messages a thread shows.
    static constexpr int messageWindow = 300;

    // The rider's conversations, newest activity first (a stable sort). Without a signed-in rider
    // `onChange` gets an empty list before this returns, and nothing is attached.
    [[nodiscard]] std::optional<ListenerRegistration> observeConversations(ConversationsCallback onChange,
                                                                           ErrorCallback onError) const;
    // One conversation; none while it does not exist.
    [[nodiscard]] ListenerRegistration observeConversation(const QString &id, ConversationCallback onChange,
                                                           ErrorCallback onError) const;
    // The newest messages of a conversation, oldest first, without those a moderator hid.
    [[nodiscard]] ListenerRegistration observeMessages(const QString &id, MessagesCallback onChange,
                                                       ErrorCallback onError) const;

    // Answer a request addressed to the signed-in rider (ChatError::notAddressee otherwise).
    QCoro::Task<> accept(QString id) const;
    QCoro::Task<> decline(QString id) const;
    // Moves the rider's read mark to now; failures are dropped.
    QCoro::Task<> markRead(QString id) const;
    QCoro::Task<> send(QString toUid, QString text) const;
    QCoro::Task<> shareLocation(QString toUid, double lat, double lng) const;

    // The newest messages of `messages` ("conversations/<id>/messages" or "groups/<id>/messages"),
    // oldest first, without those a moderator hid.
    [[nodiscard]] static ListenerRegistration observeMessageWindow(const CollectionPath &messages, MessagesCallback onChange,
                                                                   ErrorCallback onError);
    // The time stamp of a write: the clock's milliseconds since 1970.
    static qint64 now();
    // The signed-in rider's uid, or empty.
    static QString signedInUid();
    // The text of a message trimmed and checked (ChatError::empty, tooLong).
    static QString checkedText(const QString &text);
    // "📍 Standort geteilt" in the sender's language.
    static QString locationPreview();
    // That preview in each language a sender may write it in, German first.
    static QStringList locationPreviews();

private:
    static QCoro::Task<> answer(QString id, QString status);
    static QCoro::Task<ChatParticipant> participant(QString uid);
    static QCoro::Task<> writeMessage(QString toUid, QVariantMap fields, QString preview);
    static QCoro::Task<> writeMessageChecked(QString me, QString toUid, QVariantMap fields, QString preview);
};
