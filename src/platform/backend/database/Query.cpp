/*
 * Builds queries as values: each call copies the query, changes the copy and returns it, so a
 * shared base query can be extended in several ways. Filters and orders accumulate in call order,
 * while the limit, the start and the end each have one slot that the last call wins. Nothing is
 * validated here.
 */
#include "Query.h"

Query::Query(CollectionPath collection) : m_collection(std::move(collection)) {}

Query Query::where(const QString &field, Op op, const QVariant &value) const
{
    Query next = *this;
    next.m_filters.append({field, op, value});
    return next;
}

Query Query::orderBy(const QString &field, Direction direction) const
{
    Query next = *this;
    next.m_orders.append({field, direction});
    return next;
}

Query Query::limit(int count) const
{
    Query next = *this;
    next.m_limit = Limit{count, false};
    return next;
}

// Shares its slot with limit, so limit(10).limitToLast(5) asks for the last 5 only.
Query Query::limitToLast(int count) const
{
    Query next = *this;
    next.m_limit = Limit{count, true};
    return next;
}

Query Query::startAt(const QVariantList &values) const
{
    return withStart({values, std::nullopt, true});
}

Query Query::startAtDocument(const DocumentSnapshot &document) const
{
    return withStart({{}, document, true});
}

Query Query::startAfter(const QVariantList &values) const
{
    return withStart({values, std::nullopt, false});
}

Query Query::startAfterDocument(const DocumentSnapshot &document) const
{
    return withStart({{}, document, false});
}

Query Query::endAt(const QVariantList &values) const
{
    return withEnd({values, std::nullopt, true});
}

Query Query::endAtDocument(const DocumentSnapshot &document) const
{
    return withEnd({{}, document, true});
}

Query Query::endBefore(const QVariantList &values) const
{
    return withEnd({values, std::nullopt, false});
}

Query Query::endBeforeDocument(const DocumentSnapshot &document) const
{
    return withEnd({{}, document, false});
}

// Replaces an earlier start cursor whatever its form: startAt followed by startAfterDocument keeps
// only the document, with inclusive false and no values.
Query Query::withStart(Cursor cursor) const
{
    Query next = *this;
    next.m_start = std::move(cursor);
    return next;
}

Query Query::withEnd(Cursor cursor) const
{
    Query next = *this;
    next.m_end = std::move(cursor);
    return next;
}
