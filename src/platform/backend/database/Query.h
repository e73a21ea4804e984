#pragma once

#include "DocumentPath.h"
#include "Snapshots.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// A query on one collection, built by chaining: each call returns a new query.
//
//   Query(CollectionPath(QStringLiteral("shorts")))
//       .where(QStringLiteral("authorUid"), Query::Op::In, uids)
//       .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
//       .limit(30)
//
// Field names may be dotted paths into nested maps ("readAt.uid"). Documents that lack a field the
// query orders by are left out. Without an order the result comes in document-id order; an
// inequality filter without an order orders by its field first. Equal values are ordered by document
// id, in the direction of the last order. The database checks the query when it runs it: "in" with
// no or more than 30 values, limits below 1, limitToLast without an order and cursors with more values
// than orders fail with InvalidArgument.
class Query
{
public:
    enum class Op { Equal, Less, LessOrEqual, Greater, GreaterOrEqual, In, ArrayContains };
    enum class Direction { Ascending, Descending };

    struct Filter
    {
        QString field;
        Op op = Op::Equal;
        QVariant value;
    };

    struct Order
    {
        QString field;
        Direction direction = Direction::Ascending;
    };

    // Where a result starts or ends: the values of the ordered fields in order (a prefix of them is
    // enough), or a document, whose ordered fields and id are used (the *Document cursors).
    struct Cursor
    {
        QVariantList values;
        std::optional<DocumentSnapshot> document;
        bool inclusive = true;
    };

    struct Limit
    {
        int count = 0;
        bool fromEnd = false; // limitToLast: the last `count` documents, still in query order
    };

    // The "in" operator takes at most this many values.
    static constexpr int maxInValues = 30;

    Query() = default;
    explicit Query(CollectionPath collection);

    Query where(const QString &field, Op op, const QVariant &value) const;
    Query orderBy(const QString &field, Direction direction = Direction::Ascending) const;
    Query limit(int count) const;
    Query limitToLast(int count) const;
    Query startAt(const QVariantList &values) const;
    Query startAtDocument(const DocumentSnapshot &document) const;
    Query startAfter(const QVariantList &values) const;
    Query startAfterDocument(const DocumentSnapshot &document) const;
    Query endAt(const QVariantList &values) const;
    Query endAtDocument(const DocumentSnapshot &document) const;
    Query endBefore(const QVariantList &values) const;
    Query endBeforeDocument(const DocumentSnapshot &document) const;

    const CollectionPath &collection() const { return m_collection; }
    const QList<Filter> &filters() const { return m_filters; }
    const QList<Order> &orders() const { return m_orders; }
    const std::optional<Limit> &rowLimit() const { return m_limit; }
    const std::optional<Cursor> &start() const { return m_start; }
    const std::optional<Cursor> &end() const { return m_end; }

private:
    Query withStart(Cursor cursor) const;
    Query withEnd(Cursor cursor) const;

    CollectionPath m_collection;
    QList<Filter> m_filters;
    QList<Order> m_orders;
    std::optional<Limit> m_limit;
    std::optional<Cursor> m_start;
    std::optional<Cursor> m_end;
};
