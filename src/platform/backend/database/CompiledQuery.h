#pragma once

#include "DocumentStorage.h"
#include "Query.h"

#include <QList>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <optional>
#include <vector>

// A Query checked once and ready to run many times. A listener keeps its result as rows and, after a
// commit, lets `updated` apply the changed documents to them; only when that cannot be decided from
// the rows alone is the collection read again.
class CompiledQuery
{
public:
    // A document of the result with the values it is ordered by, read once.
    struct Row
    {
        QString id;
        QVariantMap data;
        QVarLengthArray<QVariant, 2> keys;
    };

    // A document of the collection as a commit left it (none when deleted).
    struct Changed
    {
        QString id;
        std::optional<QVariantMap> after;
    };

    // Throws BackendError (InvalidArgument) when the query cannot run.
    explicit CompiledQuery(const Query &query);

    const CollectionPath &collection() const { return m_collection; }
    // Whether a document passes the filters and holds every ordered field (cursors and limits aside).
    bool matches(const QVariantMap &data) const;

    // The result over the collection in `storage`, in query order. Throws BackendError (DataLoss)
    // when the store itself is damaged; records that do not read whole are set aside (DocumentStorage).
    std::vector<Row> rows(DocumentStorage &storage) const;
    QList<DocumentSnapshot> run(DocumentStorage &storage) const { return snapshots(rows(storage)); }
    // The result after `changes`, given the result before them; none when documents that are not in
    // `previous` might now belong to the result (a limited result lost a document), so the
    // collection must be read again.
    std::optional<std::vector<Row>> updated(const std::vector<Row> &previous, const QList<Changed> &changes) const;
    QList<DocumentSnapshot> snapshots(const std::vector<Row> &rows) const;

private:
    struct Filter
    {
        QStringList path;
        Query::Op op;
        QVariant value;      // the operand; unused for In
        QVariantList sorted; // the values of In, in value order
    };

    struct Order
    {
        QStringList path;
        bool descending = false;
    };

    struct Bound
    {
        QVariantList values;
        std::optional<QString> documentId;
        bool inclusive = true;
    };

    // The best rows seen so far: all of them, or with a limit the `count` that come first in query
    // order (last for limitToLast).
    class Selection;

    Bound compileCursor(const Query::Cursor &cursor) const;
    // The result served from the store's indexes, reading only documents that may belong to it; none
    // when the store keeps no indexes.
    std::optional<std::vector<Row>> rowsFromIndexes(DocumentStorage &storage) const;
    // The ids of the documents whose field equals a value of the first equality ("==" or "in") filter,
    // in id order; none when there is no such filter or more than `cap` ids.
    std::optional<std::vector<QString>> idsFromEqualities(DocumentStorage &storage, size_t cap) const;
    // The index range of the first ordered field that the filters and cursors leave.
    DocumentStorage::IndexRange orderedRange() const;
    bool passes(const QVariant &value, const Filter &filter) const;
    int compareToBound(const QVariant *keys, const QString &id, const Bound &bound) const;
    bool withinBounds(const QVariant *keys, const QString &id) const;
    // The row for a document that matches and lies within the cursors, or none.
    std::optional<Row> rowFor(const QString &id, const QVariantMap &data) const;
    // Negative when `a` comes first in query order, positive when `b` does.
    int compareRows(const Row &a, const Row &b) const;
    int compareRows(const QVariant *aKeys, const QString &aId, const QVariant *bKeys, const QString &bId) const;

    CollectionPath m_collection;
    std::vector<Filter> m_filters;
    std::vector<Order> m_orders;
    bool m_idDescending = false; // ties go by document id in the direction of the last order
    std::optional<Query::Limit> m_limit;
    std::optional<Bound> m_start;
    std::optional<Bound> m_end;
};
