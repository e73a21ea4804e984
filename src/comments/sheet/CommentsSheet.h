#pragma once

#include "CommentListModel.h"

#include "data/records/Comment.h"
#include "data/records/CommentSticker.h"
#include "data/records/FeedItem.h"
#include "data/records/FeedWrittenFields.h"
#include "session/User.h"
#include "state/FeedViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The comment sheet of the feed state's open item: the listed comments, the composer (draft, reply
// target, sticker picker, sending and its failure) and the report and delete flows. The comments
// live in the feed state; the sheet owns only what the rider is composing, which starts over each
// time a sheet is made. The signed-in rider is read from the session when an action runs.
//
// Sending: the send button always sends the draft as text; a picked sticker is sent at once. A
// failed send keeps draft, reply target, sticker and client request id, so "retry" repeats exactly
// that request (the server recognises a repeated sticker by its id); "cancel" drops the sticker and
// the error and takes a new id. Main thread only.
class CommentsSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The feed state whose open item is shown; null shows nothing.
    Q_PROPERTY(FeedViewModel *feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(CommentListModel *comments READ comments CONSTANT)
    // True while the feed state loads the comments (the spinner wins over older rows).
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    // The text typed in the input bar; empty when none.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY composerChanged)
    // The most characters a comment holds, as the backend keeps it; the input takes no more.
    Q_PROPERTY(int textLimit READ textLimit CONSTANT)
    Q_PROPERTY(bool showStickers READ showStickers NOTIFY composerChanged)
    // The sheet is at its large height (opening the picker raises it; closing it does not lower it).
    Q_PROPERTY(bool large READ large WRITE setLarge NOTIFY composerChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY composerChanged)
    // The message of the last failed send; empty when none.
    Q_PROPERTY(QString sendError READ sendError NOTIFY composerChanged)
    // The sticker of the current or failed send; empty when none.
    Q_PROPERTY(QString pendingStickerId READ pendingStickerId NOTIFY composerChanged)
    Q_PROPERTY(QString clientRequestId READ clientRequestId NOTIFY composerChanged)
    // The username answered; empty when the comment is no reply.
    Q_PROPERTY(QString replyToUsername READ replyToUsername NOTIFY composerChanged)
    Q_PROPERTY(bool hasReplyTo READ hasReplyTo NOTIFY composerChanged)
    // Whether the send button may be pressed.
    Q_PROPERTY(bool canSend READ canSend NOTIFY composerChanged)
    // A report waits for the rider's confirmation.
    Q_PROPERTY(bool reportPending READ reportPending NOTIFY reportChanged)

public:
    explicit CommentsSheet(QObject *parent = nullptr);

    FeedViewModel *feed() const { return m_feed; }
    void setFeed(FeedViewModel *feed);
    CommentListModel *comments() { return &m_list; }
    bool loading() const;
    // The comments to list, in display order (see visibleComments).
    QList<Comment> visibleComments() const;

    QString draft() const { return m_draft; }
    static int textLimit() { return commentTextLimit; }
    void setDraft(const QString &draft);
    bool showStickers() const { return m_showStickers; }
    bool large() const { return m_large; }
    void setLarge(bool large);
    bool isSending() const { return m_isSending; }
    QString sendError() const { return m_sendError.value_or(QString()); }
    QString pendingStickerId() const { return m_pendingSticker ? m_pendingSticker->id : QString(); }
    QString clientRequestId() const { return m_clientRequestId; }
    QString replyToUsername() const { return m_replyTo ? m_replyTo->authorUsername : QString(); }
    bool hasReplyTo() const { return m_replyTo.has_value(); }
    const std::optional<Comment> &replyTo() const { return m_replyTo; }
    bool canSend() const;
    bool reportPending() const { return m_pendingReport.has_value(); }

    // Sends the composed comment; never throws. Does nothing while a send runs or when there is
    // neither a sticker nor text.
    QCoro::Task<> submit();

    // The composer's buttons.
    Q_INVOKABLE void pressSend();
    Q_INVOKABLE void pickSticker(const QString &id, const QString &title);
    Q_INVOKABLE void retrySend();
    Q_INVOKABLE void cancelSend();
    Q_INVOKABLE void toggleStickers();
    Q_INVOKABLE void answer(const QString &commentId);
    Q_INVOKABLE void clearReplyTo();
    // The rows' report and delete buttons.
    Q_INVOKABLE void askReport(const QString &commentId);
    Q_INVOKABLE void confirmReport();
    Q_INVOKABLE void cancelReport();
    Q_INVOKABLE void deleteComment(const QString &commentId);
    // Starts the composer over, as a newly presented sheet (a send under way keeps running).
    Q_INVOKABLE void reset();
    // Opens the comments of a loaded item named by its collection ("shorts" or "posts") and id;
    // false when the feed state has no such item.
    Q_INVOKABLE bool openContent(const QString &collection, const QString &id);

Q_SIGNALS:
    void feedChanged();
    void listChanged();
    void composerChanged();
    // answer() chose a comment to reply to: the composer takes the keyboard, so what is typed next goes
    // into the reply.
    void replyStarted();
    void reportChanged();
    // An avatar or a name was tapped; the host decides where it leads.
    void authorTapped(const QString &uid);

private:
    using Self = QPointer<CommentsSheet>;
    static QCoro::Task<> runSubmit(Self self);

    void refreshList();
    std::optional<User> rider() const;
    static QString newRequestId();
    void setSending(bool sending);

    QPointer<FeedViewModel> m_feed;
    CommentListModel m_list;
    QString m_draft;
    bool m_showStickers = false;
    bool m_large = false;
    bool m_isSending = false;
    std::optional<QString> m_sendError;
    std::optional<CommentSticker> m_pendingSticker;
    QString m_clientRequestId;
    std::optional<Comment> m_pendingReport;
    std::optional<Comment> m_replyTo;
};
