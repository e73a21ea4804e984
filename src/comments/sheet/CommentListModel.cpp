/*
 * Presents one item's comments to the sheet as a flat list. setComments() stores the comments
 * together with the item's path and the rider's uid and role, and data() works out from these, at
 * each read, what the rider may do with a comment.
 */
#include "CommentListModel.h"

#include "data/records/CommentSticker.h"

void CommentListModel::setComments(QList<Comment> comments, const QString &itemPath, const QString &riderUid,
                                   UserRole riderRole)
{
    // A reset makes views rebuild their rows, so an unchanged list is ignored. The rider's role is
    // compared as well, because it alone can change canDelete.
    if (comments == m_comments && itemPath == m_itemPath && riderUid == m_riderUid && riderRole == m_riderRole)
        return;
    beginResetModel();
    m_comments = std::move(comments);
    m_itemPath = itemPath;
    m_riderUid = riderUid;
    m_riderRole = riderRole;
    endResetModel();
}

// Returns a copy, which stays valid after the next setComments(); none when the id is not listed.
std::optional<Comment> CommentListModel::find(const QString &id) const
{
    for (const Comment &comment : m_comments) {
        if (comment.id == id)
            return comment;
    }
    return std::nullopt;
}

int CommentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_comments.size());
}

QVariant CommentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Comment &comment = m_comments.at(index.row());
    // Only the stored sticker id counts; a text that looks like a sticker command stays text.
    const std::optional<CommentSticker> sticker =
        comment.stickerId ? CommentSticker::fromId(*comment.stickerId) : std::nullopt;
    const bool own = comment.authorUid == m_riderUid;
    switch (role) {
    case CommentIdRole:
        return comment.id;
    case AuthorUidRole:
        return comment.authorUid;
    case AuthorUsernameRole:
        return comment.authorUsername;
    case AuthorAvatarUrlRole:
        return comment.authorAvatarUrl.value_or(QString());
    case AuthorIsVerifiedRole:
        return comment.authorIsVerified;
    case TextRole:
        return comment.text;
    case StickerIdRole:
        // Without a sticker id, or with one that fromId() does not accept, both sticker roles are
        // empty strings.
        return sticker ? sticker->id : QString();
    case StickerTitleRole:
        return sticker ? sticker->title : QString();
    case IsReplyRole:
        return comment.parentCommentId.has_value();
    case ContentKeyRole:
        // For the item path "posts/p1" and comment "c7" this gives "posts/p1/comments/c7".
        return m_itemPath + QStringLiteral("/comments/") + comment.id;
    case CanReportRole:
        // Report and delete are not opposites: riders can delete but not report their own comment,
        // and an administrator can do both with somebody else's.
        return !own;
    case CanDeleteRole:
        return own || m_riderRole == UserRole::admin;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {{CommentIdRole, "commentId"},
            {AuthorUidRole, "authorUid"},
            {AuthorUsernameRole, "authorUsername"},
            {AuthorAvatarUrlRole, "authorAvatarUrl"},
            {AuthorIsVerifiedRole, "authorIsVerified"},
            {TextRole, "text"},
            {StickerIdRole, "stickerId"},
            {StickerTitleRole, "stickerTitle"},
            {IsReplyRole, "isReply"},
            {ContentKeyRole, "contentKey"},
            {CanReportRole, "canReport"},
            {CanDeleteRole, "canDelete"}};
}

#include "moc_CommentListModel.cpp"
