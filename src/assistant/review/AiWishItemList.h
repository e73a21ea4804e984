#pragma once

#include "client/AiRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

#include <optional>

// The suggestions of the review as a list for the screen, in the server's order. Roles: id,
// category, score, summary, text, imageCount and user of each AiWishItem. Replaced whole by a
// load; a decided suggestion leaves it row by row, so the other cards keep their place.
class AiWishItemList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The review's view model makes its list.")
    // The number of suggestions; 0 for none.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, CategoryRole, ScoreRole, SummaryRole, TextRole, ImageCountRole, RiderRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AiWishItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // The suggestion with `id`; none when the list holds no such entry.
    std::optional<AiWishItem> find(const QString &id) const;

    void replace(QList<AiWishItem> items);
    // Removes every entry with `id`.
    void remove(const QString &id);

Q_SIGNALS:
    void countChanged();

private:
    QList<AiWishItem> m_items;
};
