#include "FeedItemListModel.h"

#include "LinkFinder.h"

#include "state/FeedViewModel.h"

#include "text/WebAddress.h"

#include <QHash>
#include <QSet>

FeedItemListModel::FeedItemListModel(FeedViewModel *feed, Kind kind, QObject *parent)
    : QAbstractListModel(parent), m_feed(feed), m_kind(kind)
{
    for (auto signal : {&FeedViewModel::itemsChanged, &FeedViewModel::filtersChanged, &FeedViewModel::socialChanged,
                        &FeedViewModel::likeOverlayChanged, &FeedViewModel::currentUserChanged})
        connect(feed, signal, this, &FeedItemListModel::sync);
    sync();
}

int FeedItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FeedItemListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const FeedItem &item = row.item;
    switch (role) {
    case KeyRole: return row.key;
    case ItemIdRole: return item.id();
    case IsVideoRole: return item.isVideo();
    case AuthorUidRole: return item.authorUid();
    case AuthorUsernameRole: return item.authorUsername();
    case AuthorAvatarUrlRole: return item.authorAvatarUrl().value_or(QString());
    case AuthorIsVerifiedRole: return item.authorIsVerified();
    case IsImageRole: return item.isPost() && item.asPost()->type == PostType::image;
    case TextRole: return item.isPost() ? item.asPost()->text : item.asVideo()->caption;
    case ImageUrlRole:
        return item.isPost() ? webAddress(item.asPost()->imageUrl.value_or(QString())).value_or(QUrl()).toString()
                             : QString();
    case ThumbnailUrlRole: return item.isVideo() ? item.asVideo()->thumbnailUrl.value_or(QString()) : QString();
    case LikeCountRole: return item.likeCount();
    case CommentCountRole: return item.commentCount();
    case IsHiddenByModeratorRole: return item.isHiddenByModerator();
    case LikedRole: return row.liked;
    case IsOwnRole: return row.isOwn;
    case CanDeleteRole: return row.canDelete;
    case FollowingAuthorRole: return row.followingAuthor;
    case LinkUrlRole: return row.linkUrl;
    case VideoUrlRole:
        return item.isVideo() ? webAddress(item.asVideo()->videoUrl).value_or(QUrl()).toString() : QString();
    case ProcessingStatusRole: return item.isVideo() ? item.asVideo()->processingStatus : QString();
    case ViewCountRole: return item.isVideo() ? item.asVideo()->viewCount : qint64(0);
    default: return {};
    }
}

QHash<int, QByteArray> FeedItemListModel::roleNames() const
{
    return {{KeyRole, "key"},
            {ItemIdRole, "itemId"},
            {IsVideoRole, "isVideo"},
            {AuthorUidRole, "authorUid"},
            {AuthorUsernameRole, "authorUsername"},
            {AuthorAvatarUrlRole, "authorAvatarUrl"},
            {AuthorIsVerifiedRole, "authorIsVerified"},
            {IsImageRole, "isImage"},
            {TextRole, "text"},
            {ImageUrlRole, "imageUrl"},
            {ThumbnailUrlRole, "thumbnailUrl"},
            {LikeCountRole, "likeCount"},
            {CommentCountRole, "commentCount"},
            {IsHiddenByModeratorRole, "isHiddenByModerator"},
            {LikedRole, "liked"},
            {IsOwnRole, "isOwn"},
            {CanDeleteRole, "canDelete"},
            {FollowingAuthorRole, "followingAuthor"},
            {LinkUrlRole, "linkUrl"},
            {VideoUrlRole, "videoUrl"},
            {ProcessingStatusRole, "processingStatus"},
            {ViewCountRole, "viewCount"}};
}

QString FeedItemListModel::firstKey() const
{
    return m_rows.isEmpty() ? QString() : m_rows.first().key;
}

int FeedItemListModel::indexOfId(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).item.id() == id)
            return int(i);
    }
    return -1;
}

std::optional<FeedItem> FeedItemListModel::itemForKey(const QString &key) const
{
    for (const Row &row : m_rows) {
        if (row.key == key)
            return row.item;
    }
    return std::nullopt;
}

QList<FeedItem> FeedItemListModel::items() const
{
    QList<FeedItem> result;
    for (const Row &row : m_rows)
        result.append(row.item);
    return result;
}

QList<FeedItemListModel::Row> FeedItemListModel::build() const
{
    QList<Row> rows;
    if (!m_feed)
        return rows;
    const QString uid = m_feed->currentUserUidText();
    const bool admin = m_feed->currentUserRole() == UserRole::admin;
    const QHash<QString, bool> &overlay = m_feed->likeOverlay();
    const RankedItems items = m_kind == Kind::Posts ? m_feed->posts() : m_feed->videos();
    for (const FeedItem &item : items) {
        Row row;
        row.item = item;
        row.key = item.documentPath();
        const auto pending = overlay.constFind(row.key);
        row.liked = pending != overlay.cend() ? *pending : item.isLiked(uid);
        row.isOwn = !uid.isEmpty() && item.authorUid() == uid;
        row.canDelete = row.isOwn || admin;
        row.followingAuthor = m_feed->followingUids().contains(item.authorUid());
        if (const Post *post = item.asPost(); post && !post->text.isEmpty())
            row.linkUrl = firstURL(post->text).value_or(QUrl()).toString();
        rows.append(std::move(row));
    }
    return rows;
}

void FeedItemListModel::sync()
{
    QList<Row> next = build();
    const int countBefore = count();
    const QString firstBefore = firstKey();

    QSet<QString> nextKeys;
    for (const Row &row : next)
        nextKeys.insert(row.key);
    // Rows that left, from the end so that the indexes stay right.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (nextKeys.contains(m_rows.at(i).key))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // The rows that stayed must keep their order; anything else is a new order.
    QSet<QString> kept;
    for (const Row &row : std::as_const(m_rows))
        kept.insert(row.key);
    QStringList keptInNextOrder;
    for (const Row &row : std::as_const(next)) {
        if (kept.contains(row.key))
            keptInNextOrder.append(row.key);
    }
    QStringList keptInOldOrder;
    for (const Row &row : std::as_const(m_rows))
        keptInOldOrder.append(row.key);
    if (keptInNextOrder != keptInOldOrder) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i < m_rows.size() && m_rows.at(i).key == next.at(i).key) {
                if (!(m_rows.at(i) == next.at(i))) {
                    m_rows[i] = next.at(i);
                    Q_EMIT dataChanged(index(int(i)), index(int(i)));
                }
                continue;
            }
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next.at(i));
            endInsertRows();
        }
    }
    if (count() != countBefore)
        Q_EMIT countChanged();
    if (firstKey() != firstBefore)
        Q_EMIT firstKeyChanged();
}

#include "moc_FeedItemListModel.cpp"
