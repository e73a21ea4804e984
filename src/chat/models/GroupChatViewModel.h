#pragma once

#include "MessageRows.h"

#include "records/ChatRecords.h"

#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// One group thread for the signed-in rider: listens to the group and its messages between start()
// and stop() (an invited rider gets the messages once the group shows them as a member), marks the
// group read when another member wrote last (members only), sends text and positions, answers the
// invitation, leaves, deletes the rider's own messages and reports messages.
class GroupChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The group's document id; set once by the screen.
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(MessageRows *messages READ messages CONSTANT)
    // True until the first list of messages (or its failure) arrived.
    Q_PROPERTY(bool messagesLoading READ messagesLoading NOTIFY messagesLoadingChanged)
    // False before the first delivery and while the group does not exist.
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY groupChanged)
    // The group's name; empty while unknown.
    Q_PROPERTY(QString name READ name NOTIFY groupChanged)
    // What the screen shows below the messages: "invitation" while the rider is invited (even when
    // also a member), "composer" for a member, empty otherwise (nothing loaded, or neither).
    Q_PROPERTY(QString bottomBar READ bottomBar NOTIFY groupChanged)
    // The usernames of the group's member snapshot by uid; empty while the group is unknown.
    Q_PROPERTY(QVariantMap memberNames READ memberNames NOTIFY groupChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    // The rider left the group through this model; the screen then closes.
    Q_PROPERTY(bool left READ left NOTIFY leftChanged)
    // A failure to show once as an error toast; empty when there is none.
    Q_PROPERTY(QString errorToast READ errorToast WRITE setErrorToast NOTIFY errorToastChanged)
    // A confirmation to show once; empty when there is none.
    Q_PROPERTY(QString reportToast READ reportToast WRITE setReportToast NOTIFY reportToastChanged)

public:
    explicit GroupChatViewModel(QObject *parent = nullptr);
    ~GroupChatViewModel() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void sendLocation(double lat, double lng);
    // Tells the group, as a text message, that the rider shares the live position on the friends
    // map until `untilEpochMillis`.
    Q_INVOKABLE void announceLiveShare(double untilEpochMillis);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    Q_INVOKABLE void leaveGroup();
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void reportMessage(const QString &messageId);

    QCoro::Task<> startListening();
    QCoro::Task<bool> sendText(QString text);
    QCoro::Task<> sendPosition(double lat, double lng);
    QCoro::Task<> answer(bool accept);
    QCoro::Task<> leave();
    QCoro::Task<> deleteOwn(ChatMessage message);
    QCoro::Task<> report(ChatMessage message);

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    MessageRows *messages() { return &m_messages; }
    bool messagesLoading() const { return m_messagesLoading; }
    const std::optional<ChatGroup> &group() const { return m_group; }
    bool hasGroup() const { return m_group.has_value(); }
    QString name() const { return m_group ? m_group->name : QString(); }
    QString bottomBar() const;
    QVariantMap memberNames() const;
    bool isSending() const { return m_isSending; }
    bool left() const { return m_left; }
    QString errorToast() const { return m_errorToast; }
    void setErrorToast(const QString &text);
    QString reportToast() const { return m_reportToast; }
    void setReportToast(const QString &text);
    bool isListening() const { return m_groupListener.has_value(); }

    // The announcement of a live share that ends at `untilEpochMillis`, in the device's language.
    static QString liveShareText(qint64 untilEpochMillis);

Q_SIGNALS:
    void groupIdChanged();
    void messagesLoadingChanged();
    void groupChanged();
    void isSendingChanged();
    void leftChanged();
    void errorToastChanged();
    void reportToastChanged();
    // The draft handed to send() was stored.
    void sent();

private:
    void attachMessages();
    void applyGroup(const std::optional<ChatGroup> &group);
    void applyMessages(const QList<ChatMessage> &messages);
    void setSending(bool sending);
    void setLeft();
    // Sends `text`; `fromDraft` tells the screen, through sent(), to clear its draft.
    static QCoro::Task<> runSend(QPointer<GroupChatViewModel> self, QString text, bool fromDraft);

    QString m_groupId;
    std::optional<ChatGroup> m_group;
    MessageRows m_messages;
    bool m_messagesLoading = true;
    bool m_isSending = false;
    bool m_left = false;
    QString m_errorToast;
    QString m_reportToast;
    std::optional<ListenerRegistration> m_groupListener;
    std::optional<ListenerRegistration> m_messagesListener;
    // The backend refused the messages to the rider (not a member when the listener started).
    bool m_messagesRefused = false;
};
