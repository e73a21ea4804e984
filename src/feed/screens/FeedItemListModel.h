#pragma once

#include "data/records/FeedItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

class FeedViewModel;

// The ranked short videos or posts of a feed state as rows for a list or a pager. It follows the
// feed state by itself: a new page appends rows, a block or a deletion removes them, and a like,
// a follow or a new counter changes only the rows concerned, so the view keeps its scroll position
// and its delegates. A new order (a reload ranks anew) moves the rows, so the delegates stay too.
class FeedItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The feed screen makes the lists of its feed state.")
    // The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The key of the first row ("posts/<id>"); empty when there are no rows.
    Q_PROPERTY(QString firstKey READ firstKey NOTIFY firstKeyChanged)

public:
    enum class Kind { Videos, Posts };

    enum Role {
        KeyRole = Qt::UserRole + 1, // "posts/<id>" or "shorts/<id>": the report and like key
        ItemIdRole,
        IsVideoRole,
        AuthorUidRole,
        AuthorUsernameRole,
        AuthorAvatarUrlRole, // empty when none
        AuthorIsVerifiedRole,
        IsImageRole,         // an image post
        TextRole,            // a post's text or a short's caption
        ImageUrlRole,        // a post's picture as a web address; empty when it has none
        ThumbnailUrlRole,    // a short's still; empty when none
        LikeCountRole,
        CommentCountRole,
        IsHiddenByModeratorRole,
        LikedRole,           // the rider's pending choice, else whether the rider is among the likers
        IsOwnRole,           // the signed-in rider wrote it
        CanDeleteRole,       // own, or the rider is the administrator
        FollowingAuthorRole, // the rider follows the author
        LinkUrlRole,         // the first web link of a post's text; empty when none
        VideoUrlRole,        // a short's video as a web address; empty when it has none
        ProcessingStatusRole, // a short's processing status; empty for a post
        ViewCountRole,       // a short's views; 0 for a post
    };

    FeedItemListModel(FeedViewModel *feed, Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString firstKey() const;
    // The row of the item with `id`, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const;
    // The item behind the row with `key`, or none.
    std::optional<FeedItem> itemForKey(const QString &key) const;
    QList<FeedItem> items() const;

    // Brings the rows up to the feed state; called on its every change.
    void sync();

Q_SIGNALS:
    void countChanged();
    void firstKeyChanged();

private:
    struct Row
    {
        FeedItem item;
        QString key;
        bool liked = false;
        bool isOwn = false;
        bool canDelete = false;
        bool followingAuthor = false;
        QString linkUrl;

        bool operator==(const Row &) const = default;
    };

    QList<Row> build() const;
    // Moves the rows into the order of `placeInNext` (each row's key to its place in the new rows),
    // which holds every row's key.
    void moveKeptRows(const QHash<QString, qsizetype> &placeInNext);
    qsizetype rowOfKey(const QString &key) const;
    // Marks the values on one longest strictly rising run through `values` (in their order).
    static std::vector<bool> onLongestRisingRun(const std::vector<qsizetype> &values);

    QPointer<FeedViewModel> m_feed;
    Kind m_kind;
    QList<Row> m_rows;
};
