#pragma once

#include "AiAttachmentListModel.h"
#include "AiChatHistoryModel.h"
#include "AiMessageListModel.h"

#include "client/AiRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The state of the assistant chat screen: the rider's limits as the server reports them, the open
// chat with its messages and token count, the photos waiting to go with the next message, the list
// of earlier chats and the last error text. It talks to the server only through the shared
// AiRepository and keeps nothing on the device. Main thread only; the screen owns one for its life.
//
// While a message or a continuation is in flight (`sending`), send, newChat, continueInNewChat,
// toggleHistory, open and remove do nothing. Every failure of a server call lands in `error` as its
// aiMessage text; the coroutines (sendMessage(), ...) never throw.
class AiChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Whether a status has been loaded; `status` holds only defaults until then.
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    // The rider's assistant status as last loaded.
    Q_PROPERTY(AiStatus status READ statusOrDefault NOTIFY statusChanged)
    // The server's id of the open chat; empty until the first answer of a new chat arrives.
    Q_PROPERTY(QString chatId READ chatIdOrEmpty NOTIFY chatIdChanged)
    // The conversation, oldest first.
    Q_PROPERTY(AiMessageListModel *messages READ messagesModel CONSTANT)
    // Tokens used in the open chat, as the server counts them; 0 for a new chat.
    Q_PROPERTY(qint64 tokens READ tokens NOTIFY tokensChanged)
    // The token budget of a chat (4000 until the server says otherwise).
    Q_PROPERTY(qint64 tokenLimit READ tokenLimit NOTIFY tokenLimitChanged)
    // How full the open chat is, from 0 to 1: tokens / max(tokenLimit, 1), capped at 1.
    Q_PROPERTY(double tokenFill READ tokenFill NOTIFY tokenFillChanged)
    // The open chat is full: it can only be continued in a new chat.
    Q_PROPERTY(bool closed READ closed NOTIFY closedChanged)
    // A message or a continuation is in flight.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The photos waiting to go with the next message.
    Q_PROPERTY(AiAttachmentListModel *images READ imagesModel CONSTANT)
    // The screen text of the last failure; empty for none. The screen clears it when dismissed.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    // The rider's chats as last listed.
    Q_PROPERTY(AiChatHistoryModel *history READ historyModel CONSTANT)
    // The history is shown instead of the conversation.
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY showHistoryChanged)
    // Photos one message may carry (and one pick may bring): the status's limit, 3 before any status.
    Q_PROPERTY(int maxImages READ maxImages NOTIFY statusChanged)
    // Characters one message may hold as the rider sees them: the status's limit, or 1500 before any
    // status and when the status names none.
    Q_PROPERTY(int messageLimit READ messageLimit NOTIFY statusChanged)

public:
    static constexpr qint64 initialTokenLimit = 4000;
    static constexpr int defaultMaxImages = 3;
    static constexpr int defaultMessageLimit = 1500;
    // Picked files larger than this are not read.
    static constexpr qint64 maxPickedBytes = 40 * 1024 * 1024;

    explicit AiChatViewModel(QObject *parent = nullptr);

    bool hasStatus() const { return m_status.has_value(); }
    const std::optional<AiStatus> &status() const { return m_status; }
    AiStatus statusOrDefault() const { return m_status.value_or(AiStatus()); }
    const std::optional<QString> &chatId() const { return m_chatId; }
    QString chatIdOrEmpty() const { return m_chatId.value_or(QString()); }
    AiMessageListModel *messagesModel() { return &m_messages; }
    qint64 tokens() const { return m_tokens; }
    qint64 tokenLimit() const { return m_tokenLimit; }
    double tokenFill() const;
    bool closed() const { return m_closed; }
    bool sending() const { return m_sending; }
    AiAttachmentListModel *imagesModel() { return &m_images; }
    const QString &error() const { return m_error; }
    void setError(const QString &error);
    AiChatHistoryModel *historyModel() { return &m_history; }
    bool showHistory() const { return m_showHistory; }
    int maxImages() const;
    int messageLimit() const;

    // Appends picked photos up to the per-message limit (the status's, or 3 before any status),
    // keeping the waiting ones first. Data that is no readable picture is refused with the
    // unreadable-image text; the others are still added.
    void addImages(const QList<QByteArray> &images);
    // Removes the waiting photo at `row` (the image strip's remove button).
    Q_INVOKABLE void removeImage(int row);
    // Empties the screen for a new chat; keeps the status, the token limit and the history.
    Q_INVOKABLE void newChat();

    // The screen's entry points: each starts its coroutine and returns at once.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void continueChat();
    Q_INVOKABLE void switchHistory();
    Q_INVOKABLE void openChat(const QString &chatId);
    Q_INVOKABLE void deleteChat(const QString &chatId);
    // Reads the picked files through the platform's photo picker, in order (a file that cannot be
    // read is skipped without a message), and adds them with addImages().
    Q_INVOKABLE void pickPhotos(const QList<QUrl> &files);

    // The operations themselves.
    QCoro::Task<> refreshStatus();
    // Sends the trimmed text with the waiting photos; true when the answer arrived.
    QCoro::Task<bool> sendMessage(QString text);
    QCoro::Task<> continueInNewChat();
    QCoro::Task<> toggleHistory();
    QCoro::Task<> open(QString chatId);
    QCoro::Task<> remove(QString chatId);
    QCoro::Task<> loadPicked(QList<QUrl> files);

Q_SIGNALS:
    void statusChanged();
    void chatIdChanged();
    void tokensChanged();
    void tokenLimitChanged();
    void tokenFillChanged();
    void closedChanged();
    void sendingChanged();
    void errorChanged();
    void showHistoryChanged();
    // A message started by send() got its answer: the screen empties its draft.
    void messageSent();

private:
    void setStatus(const AiStatus &status);
    void setChatId(std::optional<QString> chatId);
    void setTokens(qint64 tokens);
    void setTokenLimit(qint64 tokenLimit);
    void setClosed(bool closed);
    void setSending(bool sending);
    void setShowHistory(bool show);
    void showDetail(const AiChatDetail &detail);

    std::optional<AiStatus> m_status;
    std::optional<QString> m_chatId;
    AiMessageListModel m_messages;
    qint64 m_tokens = 0;
    qint64 m_tokenLimit = initialTokenLimit;
    bool m_closed = false;
    bool m_sending = false;
    AiAttachmentListModel m_images;
    QString m_error;
    AiChatHistoryModel m_history;
    bool m_showHistory = false;
    quint64 m_nextPhotoKey = 1;
};
