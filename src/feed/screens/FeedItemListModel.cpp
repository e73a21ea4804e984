/*
 * Keeps the rows of one feed list in step with the feed state while telling views the smallest
 * changes it can. A signal from the feed leads to sync(), which builds the wanted rows afresh and
 * turns the present ones into them: first removals, then moves, then insertions and updates. Rows
 * are matched by key, so a key must stand for one row. data() reads from the finished rows and
 * asks the feed state nothing.
 */
#include "FeedItemListModel.h"

#include "LinkFinder.h"

#include "state/FeedViewModel.h"

#include "text/WebAddress.h"

#include <QHash>
#include <QSet>

#include <algorithm>

FeedItemListModel::FeedItemListModel(FeedViewModel *feed, Kind kind, QObject *parent)
    : QAbstractListModel(parent), m_feed(feed), m_kind(kind)
{
    // Likes, follows, the user and the filters all feed into a row, so a change of one of them has
    // to rebuild the rows, not just a change of the items.
    for (auto signal : {&FeedViewModel::itemsChanged, &FeedViewModel::filtersChanged, &FeedViewModel::socialChanged,
                        &FeedViewModel::likeOverlayChanged, &FeedViewModel::currentUserChanged,
                        &FeedViewModel::rankedAnew})
        connect(feed, signal, this, &FeedItemListModel::sync);
    sync();
}

int FeedItemListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FeedItemListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is invalid, out of range or from another model before m_rows.at()
    // is reached.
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
        // An address webAddress() does not accept becomes an empty string, the same as no image.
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
    // Without a feed the wanted list is empty, and sync() then removes all rows.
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
        // An entry in the overlay wins over the item's own likes, in both directions: with false
        // stored for the key, the row shows as not liked even if the item still lists the user.
        row.liked = pending != overlay.cend() ? *pending : item.isLiked(uid);
        // Signed out, the uid is empty; the first check keeps an item with an empty author uid
        // from counting as the user's own.
        row.isOwn = !uid.isEmpty() && item.authorUid() == uid;
        row.canDelete = row.isOwn || admin;
        row.followingAuthor = m_feed->followingUids().contains(item.authorUid());
        // The link is searched once per build and kept in the row, so that data() need not scan
        // the text each time a view asks.
        if (const Post *post = item.asPost(); post && !post->text.isEmpty())
            row.linkUrl = firstURL(post->text).value_or(QUrl()).toString();
        rows.append(std::move(row));
    }
    return rows;
}

void FeedItemListModel::sync()
{
    const QList<Row> next = build();
    // Kept to compare at the end: one row gone and another added leaves the count as it was, and
    // countChanged() is not sent.
    const int countBefore = count();
    const QString firstBefore = firstKey();

    QHash<QString, qsizetype> placeInNext;
    placeInNext.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        placeInNext.insert(next.at(i).key, i);
    // Rows that left, from the end so that the indexes stay right.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (placeInNext.contains(m_rows.at(i).key))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Must follow the removals: a key missing from placeInNext would read as place 0 and spoil the
    // order. It must also precede the insertions, which take the kept rows to be in order.
    moveKeptRows(placeInNext);
    // The kept rows now stand in the new order: a row that differs from the new one at its place is
    // a new row.
    for (qsizetype i = 0; i < next.size(); ++i) {
        // For rows B, D and wanted A, B, C, D: A is inserted at 0, B matches at 1, C is inserted
        // before D at 2, and D matches at 3.
        if (i < m_rows.size() && m_rows.at(i).key == next.at(i).key) {
            // Only a row whose contents differ is announced. It is replaced first, since views
            // read data() while the signal runs.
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
    // Sent once all rows are final, so a handler does not see a half-changed list.
    if (count() != countBefore)
        Q_EMIT countChanged();
    if (firstKey() != firstBefore)
        Q_EMIT firstKeyChanged();
}

void FeedItemListModel::moveKeptRows(const QHash<QString, qsizetype> &placeInNext)
{
    // The rows on a longest run that already follows the new order stay where they are; every other
    // row moves, in the new order, to just behind the row before it. So a view keeps the delegates
    // of all rows, and moves no more of them than it must.
    std::vector<qsizetype> places;
    places.reserve(size_t(m_rows.size()));
    for (const Row &row : std::as_const(m_rows))
        places.push_back(placeInNext.value(row.key));
    // Rows A, B, C wanted as B, C, A have the places 2, 0, 1. The longest rising run is 0, 1, so B
    // and C stay and A alone moves.
    const std::vector<bool> stays = onLongestRisingRun(places);
    std::vector<qsizetype> byPlace(places.size());
    for (size_t i = 0; i < byPlace.size(); ++i)
        byPlace[i] = qsizetype(i);
    // Sorts row indexes by their wanted place: the places 2, 0, 1 give 1, 2, 0, which reads as B,
    // C, A.
    std::sort(byPlace.begin(), byPlace.end(), [&places](qsizetype a, qsizetype b) { return places[size_t(a)] < places[size_t(b)]; });
    QStringList keysInNewOrder;
    // Remembered by key, not by index, because each move shifts the indexes of other rows.
    QSet<QString> moving;
    for (const qsizetype row : byPlace) {
        keysInNewOrder.append(m_rows.at(row).key);
        if (!stays[size_t(row)])
            moving.insert(m_rows.at(row).key);
    }
    for (qsizetype k = 0; k < keysInNewOrder.size(); ++k) {
        if (!moving.contains(keysInNewOrder.at(k)))
            continue;
        const qsizetype from = rowOfKey(keysInNewOrder.at(k));
        // The row before it in the new order has been dealt with already, so standing right behind
        // it is correct. In the example A goes from 0 to behind C, at 3, which becomes 2 once A
        // has left its place.
        qsizetype to = k == 0 ? 0 : rowOfKey(keysInNewOrder.at(k - 1)) + 1;
        if (from < to)
            --to; // the row before it moves up as this one leaves
        // Earlier moves may have brought the row here. Qt refuses a move onto the same place, and
        // endMoveRows() must not follow a refused one.
        if (from == to)
            continue;
        // Qt counts the target before the row leaves, while QList::move() counts it after. Moving
        // A down from 0 to 2 therefore needs 3 here; a move up needs no correction.
        beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
        m_rows.move(from, to);
        endMoveRows();
    }
}

qsizetype FeedItemListModel::rowOfKey(const QString &key) const
{
    // Searches afresh on each call, since moves change the indexes. moveKeptRows() passes keys
    // taken from m_rows, so it gets a row and not −1.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

std::vector<bool> FeedItemListModel::onLongestRisingRun(const std::vector<qsizetype> &values)
{
    // Patience sorting: tails[l] is the index of the smallest value that ends a rising run of l + 1
    // values so far; before[i] the index of the value before values[i] on its run.
    std::vector<size_t> tails;
    std::vector<qsizetype> before(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        // The values behind tails rise, which allows the binary search. It finds the first tail
        // not smaller than the value, so an equal value replaces a tail and does not lengthen the
        // run.
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&values](size_t tail, qsizetype value) { return values[tail] < value; });
        // Stores the neighbour as it is now; a later value may replace that tail, but the link
        // stays right.
        if (at != tails.begin())
            before[i] = qsizetype(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> onRun(values.size(), false);
    // Walks back from the end of the longest run. For 2, 0, 1 tails ends as indexes 1, 2 and the
    // walk marks 2, then 1, then stops at −1. With no values it starts at −1 and marks nothing.
    for (qsizetype i = tails.empty() ? -1 : qsizetype(tails.back()); i >= 0; i = before[size_t(i)])
        onRun[size_t(i)] = true;
    return onRun;
}

#include "moc_FeedItemListModel.cpp"
