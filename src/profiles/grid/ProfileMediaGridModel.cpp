/*
 * Presents a window onto the merged, sorted media list as grid tiles. setItems() replaces the
 * whole list, while showMore() only widens the window, so rowCount() is the smaller of the window
 * and the list. data() works out each role from the record on request. Pin counts cover the whole
 * list, including items the window does not show yet.
 */
#include "ProfileMediaGridModel.h"

#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include <algorithm>

namespace {

// Expects an item that is not a video to be a post, which holds for what setItems() stores.
bool pinned(const FeedItem &item)
{
    if (const ShortVideo *video = item.asVideo())
        return video->isSpotlight;
    return item.asPost()->isSpotlight;
}

QString addressOf(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<QUrl> address = webAddress(*text);
    return address ? address->toString() : QString();
}

} // namespace

ProfileMediaGridModel::ProfileMediaGridModel(QObject *parent) : QAbstractListModel(parent) {}

void ProfileMediaGridModel::setOwn(bool own)
{
    if (own == m_own)
        return;
    // `own` affects the detail text and the target of a tile, so a reset makes the views read all
    // rows again.
    beginResetModel();
    m_own = own;
    endResetModel();
    Q_EMIT ownChanged();
}

void ProfileMediaGridModel::setCanPin(bool canPin)
{
    if (canPin == m_canPin)
        return;
    m_canPin = canPin;
    // With no rows, the last index would be index(-1), which is invalid.
    if (!m_contents.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LimitReachedRole});
    Q_EMIT ownChanged();
}

void ProfileMediaGridModel::setItems(const QList<ShortVideo> &videos, const QList<Post> &posts)
{
    // The window keeps its size: a grid opened to 60 still shows up to 60 items after new records
    // arrive.
    beginResetModel();
    m_contents = profileMediaContents(videos, posts);
    endResetModel();
    Q_EMIT countsChanged();
}

void ProfileMediaGridModel::showMore()
{
    if (!hasMore())
        return;
    // The new rows are worked out before m_visible changes, as beginInsertRows() requires. With 70
    // items and 30 visible, rows 30 to 59 are added; the next call adds 60 to 69 and leaves
    // m_visible at 90, which rowCount() caps at 70.
    const int before = rowCount();
    const int after = std::min<int>(m_visible + ProfileMedia::page, total());
    beginInsertRows({}, before, after - 1);
    m_visible += ProfileMedia::page;
    endInsertRows();
    Q_EMIT countsChanged();
}

int ProfileMediaGridModel::pinnedCount() const
{
    return int(std::count_if(m_contents.cbegin(), m_contents.cend(), pinned));
}

bool ProfileMediaGridModel::mayTogglePin(int row) const
{
    // The bound is rowCount(), not total(), so a row outside the window is refused.
    if (!m_canPin || row < 0 || row >= rowCount())
        return false;
    return pinned(m_contents.at(row)) || pinnedCount() < ProfileMedia::pinLimit;
}

int ProfileMediaGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::min<int>(m_visible, total());
}

QVariant ProfileMediaGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FeedItem &item = m_contents.at(index.row());
    const ShortVideo *video = item.asVideo();
    const Post *post = item.asPost();
    // True only for a video, so the code that depends on it may use `video` without another check.
    const bool ownUnready = video && m_own && video->processingStatus != ProcessingStatus::ready;
    switch (role) {
    case StableIdRole:
        return stableMediaID(item);
    case KindRole:
        return video ? QStringLiteral("video") : QStringLiteral("post");
    case ItemIdRole:
        return item.id();
    case AuthorUidRole:
        return item.authorUid();
    case ImageRole:
        return video ? addressOf(video->thumbnailUrl) : addressOf(post->imageUrl);
    case TitleRole:
        return video ? video->caption : post->text;
    case SymbolRole:
        if (video)
            return QStringLiteral("play");
        // A post without a picture is a text: a photo symbol on it would promise a picture.
        return addressOf(post->imageUrl).isEmpty() ? QStringLiteral("doc.text") : QStringLiteral("photo.on.rectangle");
    case DetailRole:
        // Posts return here, so `video` is not null in the lines below.
        if (post)
            return QString::number(post->likeCount) + QStringLiteral(" \u2665");
        // The status is part of the text key: each status other than ready needs its own
        // "upload_state_" entry.
        if (ownUnready)
            return localizedString(QStringLiteral("upload_state_") + video->processingStatus);
        return QString::number(video->viewCount);
    case IsSpotlightRole:
        return pinned(item);
    case OpensOwnDetailRole:
        return ownUnready;
    case LimitReachedRole:
        // A pinned tile never reports the limit, so it can still be unpinned. With three pinned,
        // every other tile reports it.
        return !pinned(item) && pinnedCount() >= ProfileMedia::pinLimit;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileMediaGridModel::roleNames() const
{
    return {{StableIdRole, "stableId"},         {KindRole, "kind"},       {ItemIdRole, "itemId"},
            {AuthorUidRole, "authorUid"},       {ImageRole, "image"},     {TitleRole, "title"},
            {SymbolRole, "symbol"},             {DetailRole, "detail"},   {IsSpotlightRole, "isSpotlight"},
            {OpensOwnDetailRole, "opensOwnDetail"}, {LimitReachedRole, "limitReached"}};
}

#include "moc_ProfileMediaGridModel.cpp"
