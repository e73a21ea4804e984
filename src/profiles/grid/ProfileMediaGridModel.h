#pragma once

#include "ProfileMedia.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The tiles of a profile's media grid: the first `visible` items of profileMediaContents(), with
// what each tile draws, where it leads and what its pin control may do. The host hands in the
// records; pinning goes back through the host (the grid changes no item itself). Main thread.
//
// Roles: stableId, kind ("video" / "post"), itemId, authorUid, image (a web address, else empty:
// the placeholder), title, symbol, detail, isSpotlight, opensOwnDetail (an own video not ready yet:
// its upload status screen), limitReached (the pin control does nothing).
class ProfileMediaGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The grid's model belongs to its profile's state.")
    // The items are the signed-in rider's own (upload states show, not-ready videos open their status).
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY ownChanged)
    // The host lets the rider pin; without it pinned tiles carry a "Pinned" label instead.
    Q_PROPERTY(bool canPin READ canPin WRITE setCanPin NOTIFY ownChanged)
    // How many items are shown; starts at 30 and only grows.
    Q_PROPERTY(int visible READ visible NOTIFY countsChanged)
    // All items, shown or not.
    Q_PROPERTY(int total READ total NOTIFY countsChanged)
    // "Show more" is offered.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY countsChanged)

public:
    enum Role {
        StableIdRole = Qt::UserRole + 1,
        KindRole,
        ItemIdRole,
        AuthorUidRole,
        ImageRole,
        TitleRole,
        SymbolRole,
        DetailRole,
        IsSpotlightRole,
        OpensOwnDetailRole,
        LimitReachedRole,
    };

    explicit ProfileMediaGridModel(QObject *parent = nullptr);

    bool own() const { return m_own; }
    void setOwn(bool own);
    bool canPin() const { return m_canPin; }
    void setCanPin(bool canPin);
    int visible() const { return m_visible; }
    int total() const { return int(m_contents.size()); }
    bool hasMore() const { return m_visible < total(); }
    const QList<FeedItem> &contents() const { return m_contents; }

    void setItems(const QList<ShortVideo> &videos, const QList<Post> &posts);
    // Shows 30 more.
    Q_INVOKABLE void showMore();
    // Whether the pin control of `row` may act: always for a pinned item, otherwise while fewer than
    // three items of the whole list are pinned.
    Q_INVOKABLE bool mayTogglePin(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void ownChanged();
    void countsChanged();

private:
    int pinnedCount() const;

    QList<FeedItem> m_contents;
    int m_visible = ProfileMedia::page;
    bool m_own = false;
    bool m_canPin = false;
};
