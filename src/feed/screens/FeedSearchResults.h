#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One row of a "searchCommunityFeed" answer.
struct FeedSearchHit
{
    QString collection; // "users", "shorts", "posts" or anything the server sent
    QString id;
    QString title;
    QString username;

    // "Fahrer" / "Rider", "Video", or "Beitrag" / "Post" for posts and anything else.
    QString kindLabel() const;
    // The row's symbol.
    QString symbol() const;

    // The rows of an answer: those whose id is a valid content id (letters, digits, "_" and "-", at
    // most 160), so that no path or profile is ever built from a bad one; a bad row is dropped, the
    // others stay. An answer without a list under "results" gives no rows.
    static QList<FeedSearchHit> rowsOf(const QVariant &answer);

    bool operator==(const FeedSearchHit &) const = default;
};

// The rows of the search sheet, replaced whole by every answer.
class FeedSearchResults : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search sheet's model fills it.")
    // The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CollectionRole = Qt::UserRole + 1, ItemIdRole, TitleRole, UsernameRole, KindLabelRole, SymbolRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<FeedSearchHit> &rows() const { return m_rows; }
    void setRows(QList<FeedSearchHit> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<FeedSearchHit> m_rows;
};
