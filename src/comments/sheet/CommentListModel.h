#pragma once

#include "data/records/Comment.h"
#include "session/User.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the comment sheet, one per listed comment (see visibleComments), with what each row
// shows and which of its buttons the rider gets. Replaced whole when the comments change.
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The comment sheet owns its rows.")

public:
    enum Role {
        CommentIdRole = Qt::UserRole + 1,
        AuthorUidRole,
        AuthorUsernameRole,
        AuthorAvatarUrlRole, // empty when the author has no picture
        AuthorIsVerifiedRole,
        TextRole,
        StickerIdRole, // the resolved sticker of a sticker comment; empty shows the text
        StickerTitleRole,
        IsReplyRole, // indented: it has a parent comment, listed or not
        ContentKeyRole, // "shorts/<id>/comments/<commentId>" or "posts/…"
        CanReportRole, // another rider's comment
        CanDeleteRole, // the rider's own, or the rider is the administrator
    };

    using QAbstractListModel::QAbstractListModel;

    void setComments(QList<Comment> comments, const QString &itemPath, const QString &riderUid, UserRole riderRole);
    const QList<Comment> &comments() const { return m_comments; }
    // The listed comment with `id`, or none.
    std::optional<Comment> find(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Comment> m_comments;
    QString m_itemPath;
    QString m_riderUid;
    UserRole m_riderRole = UserRole::member;
};
