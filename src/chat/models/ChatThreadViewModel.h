#pragma once

#include "MessageRows.h"

#include "records/ChatRecords.h"

#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// One one-to-one conversation as the signed-in rider sees it, and every action of its screen:
// listens to the conversation and its messages between start() and stop() (the state stays while
// stopped), marks it read when the other rider wrote last, sends text and positions, answers a
// request, deletes the rider's own messages for both and reports the other rider's.
class ChatThreadViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The other rider; set once by the screen.
    Q_PROPERTY(QString otherUid READ otherUid WRITE setOtherUid NOTIFY otherUidChanged)
    Q_PROPERTY(MessageRows *messages READ messages CONSTANT)
    // True until the first list of messages (or its failure) arrived.
    Q_PROPERTY(bool messagesLoading READ messagesLoading NOTIFY messagesLoadingChanged)
    // False before the first delivery and while no conversation exists between the two riders.
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY conversationChanged)
    // What the bottom of the screen offers: "composer", "decision" (a request to the rider),
    // "pending" (the rider's request waits), "declined" (the rider's request was declined) or
    // "gone" (the other rider deleted their account: the chat is read only).
    Q_PROPERTY(QString bottomBar READ bottomBar NOTIFY conversationChanged)
    // The other rider's username, avatar and tick; empty / false until known.
    Q_PROPERTY(QString otherUsername READ otherUsername NOTIFY otherChanged)
    Q_PROPERTY(QString otherAvatarUrl READ otherAvatarUrl NOTIFY otherChanged)
    Q_PROPERTY(bool otherVerified READ otherVerified NOTIFY otherChanged)
    // The other rider's record was read and is gone: the account was deleted.
    Q_PROPERTY(bool otherDeleted READ otherDeleted NOTIFY otherChanged)
    // A text send is in flight.
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    // A failure to show once as an error toast; empty when there is none.
    Q_PROPERTY(QString errorToast READ errorToast WRITE setErrorToast NOTIFY errorToastChanged)
    // A confirmation to show once as a plain toast; empty when there is none.
    Q_PROPERTY(QString reportToast READ reportToast WRITE setReportToast NOTIFY reportToastChanged)
    // The rider's key of this conversation's messages ("conversations/<id>"); empty while signed out.
    Q_PROPERTY(QString reportParent READ reportParent NOTIFY otherUidChanged)

public:
    explicit ChatThreadViewModel(QObject *parent = nullptr);
    ~ChatThreadViewModel() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Emits sent() when the text went out.
    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void sendLocation(double lat, double lng);
    // Tells the other rider, as a text message, that a live share ending at `expiresAt`
    // (milliseconds since 1970) started; the composer's draft stays. Dropped while a send runs.
    Q_INVOKABLE void announceLiveShare(double expiresAt);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void reportMessage(const QString &messageId);

    QCoro::Task<> startListening();
    // True when the text was sent.
    QCoro::Task<bool> sendText(QString text);
    QCoro::Task<> sendPosition(double lat, double lng);
    QCoro::Task<> answer(bool accept);
    QCoro::Task<> deleteOwn(ChatMessage message);
    QCoro::Task<> report(ChatMessage message);

    QString otherUid() const { return m_otherUid; }
    void setOtherUid(const QString &uid);
    MessageRows *messages() { return &m_messages; }
    bool messagesLoading() const { return m_messagesLoading; }
    const std::optional<Conversation> &conversation() const { return m_conversation; }
    bool hasConversation() const { return m_conversation.has_value(); }
    QString bottomBar() const;
    const ChatParticipant &other() const { return m_other; }
    QString otherUsername() const { return m_other.username; }
    QString otherAvatarUrl() const { return m_other.avatarUrl.value_or(QString()); }
    bool otherVerified() const { return m_other.isVerified; }
    bool otherDeleted() const { return m_otherDeleted; }
    bool isSending() const { return m_isSending; }
    QString errorToast() const { return m_errorToast; }
    void setErrorToast(const QString &text);
    QString reportToast() const { return m_reportToast; }
    void setReportToast(const QString &text);
    QString reportParent() const;
    bool isListening() const { return m_conversationListener.has_value(); }

    // The conversation's id for the signed-in rider; empty while signed out.
    QString conversationId() const;

Q_SIGNALS:
    void otherUidChanged();
    void messagesLoadingChanged();
    void conversationChanged();
    void otherChanged();
    void isSendingChanged();
    void errorToastChanged();
    void reportToastChanged();
    void sent();

private:
    void applyConversation(const std::optional<Conversation> &conversation, const QString &id);
    void applyMessages(const QList<ChatMessage> &messages);
    void setOther(const ChatParticipant &other);
    void setOtherDeleted(bool deleted);
    void setSending(bool sending);
    void setMessagesLoading(bool loading);
    static QCoro::Task<> readOther(QPointer<ChatThreadViewModel> self, QString uid);
    static QCoro::Task<> runSend(QPointer<ChatThreadViewModel> self, QString text);

    QString m_otherUid;
    std::optional<Conversation> m_conversation;
    MessageRows m_messages;
    bool m_messagesLoading = true;
    ChatParticipant m_other;
    bool m_otherDeleted = false;
    bool m_isSending = false;
    QString m_errorToast;
    QString m_reportToast;
    std::optional<ListenerRegistration> m_conversationListener;
    std::optional<ListenerRegistration> m_messagesListener;
};
