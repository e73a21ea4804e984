#pragma once

#include "ConversationRows.h"
#include "GroupRows.h"

#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>
#include <vector>

// The state of the chat list: the signed-in rider's open one-to-one chats, the requests sent to the
// rider and by the rider (pending or declined), the rider's groups and group invitations, each in
// the order the repositories deliver (newest activity first). Listens between start() and stop();
// the lists stay as they were while stopped. Answers requests and invitations; a failed answer
// becomes the toast.
class ChatListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationRows *chats READ chats CONSTANT)
    Q_PROPERTY(ConversationRows *incoming READ incoming CONSTANT)
    Q_PROPERTY(ConversationRows *outgoing READ outgoing CONSTANT)
    Q_PROPERTY(GroupRows *groups READ groups CONSTANT)
    Q_PROPERTY(GroupRows *groupInvites READ groupInvites CONSTANT)
    // True until the first list of conversations (or its failure) arrived.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The last failure of the conversation listener; empty while it works.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // A failed answer's text for the error toast; empty when there is none to show.
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)
    // The signed-in rider when start() last ran; empty without one.
    Q_PROPERTY(QString myUid READ myUid NOTIFY myUidChanged)

public:
    explicit ChatListViewModel(QObject *parent = nullptr);
    ~ChatListViewModel() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // By id, from the rows the model holds; an unknown id does nothing.
    Q_INVOKABLE void accept(const QString &conversationId);
    Q_INVOKABLE void decline(const QString &conversationId);
    Q_INVOKABLE void acceptGroup(const QString &groupId);
    Q_INVOKABLE void declineGroup(const QString &groupId);

    QCoro::Task<> acceptConversation(Conversation conversation);
    QCoro::Task<> declineConversation(Conversation conversation);
    QCoro::Task<> acceptInvitation(ChatGroup group);
    QCoro::Task<> declineInvitation(ChatGroup group);

    ConversationRows *chats() { return &m_chats; }
    ConversationRows *incoming() { return &m_incoming; }
    ConversationRows *outgoing() { return &m_outgoing; }
    GroupRows *groups() { return &m_groups; }
    GroupRows *groupInvites() { return &m_groupInvites; }
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    QString toast() const { return m_toast; }
    void setToast(const QString &toast);
    QString myUid() const { return m_me; }
    bool isListening() const { return m_listener.has_value(); }
    int groupListenerCount() const { return static_cast<int>(m_groupListeners.size()); }

Q_SIGNALS:
    void isLoadingChanged();
    void loadErrorChanged();
    void toastChanged();
    void myUidChanged();

private:
    void applyConversations(const QList<Conversation> &conversations, const QString &me);
    void applyGroups(const QList<ChatGroup> &groups, const QString &me);
    void setLoading(bool loading);
    void setLoadError(const QString &error);
    static QCoro::Task<> runAnswer(QPointer<ChatListViewModel> self, QString id, bool conversation, bool accept);

    ConversationRows m_chats;
    ConversationRows m_incoming;
    ConversationRows m_outgoing;
    GroupRows m_groups;
    GroupRows m_groupInvites;
    bool m_isLoading = true;
    QString m_loadError;
    QString m_toast;
    QString m_me;
    std::optional<ListenerRegistration> m_listener;
    std::vector<ListenerRegistration> m_groupListeners;
};
