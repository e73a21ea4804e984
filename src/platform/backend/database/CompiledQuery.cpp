/*
 * Turns a query into checked, ready-to-compare parts once, then uses them to choose and order
 * documents. Each candidate passes through `rowFor`, which tests the filters and ordered fields,
 * collects the order keys and applies the cursors; accepted rows go to a `Selection` that keeps to
 * the limit. `rows` tries the indexes before scanning the collection, while `updated` merges
 * committed changes into an earlier result without touching the store. Both rely on the single
 * order defined by `compareRows`. The members stay unchanged after construction.
 */
#include "CompiledQuery.h"

#include "CompiledQuerySelection.h"

#include "DatabaseError.h"
#include "DocumentValues.h"
#include "FieldPaths.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Never returns, so callers use a checked value straight after the test, as `compileCursor` does
// with the looked-up field.
[[noreturn]] void refuse(const QString &message)
{
    throw databaseError(BackendCode::InvalidArgument, message);
}

// Decides two things in the constructor: which operands may not be null or NaN, and which filter
// supplies the order of a query that names none.
bool isRange(Query::Op op)
{
    return op == Query::Op::Less || op == Query::Op::LessOrEqual || op == Query::Op::Greater
           || op == Query::Op::GreaterOrEqual;
}

bool isNaN(const QVariant &value)
{
    return value.typeId() == QMetaType::Double && std::isnan(value.toDouble());
}

} // namespace

// The sequence matters: filters come first because a range filter may supply the order, and
// cursors come last because they are checked against the finished `m_orders`. A failed check
// throws, so no partly checked object comes into being.
CompiledQuery::CompiledQuery(const Query &query) : m_collection(query.collection())
{
    if (!m_collection.isValid())
        refuse(m_collection.problem());

    for (const Query::Filter &filter : query.filters()) {
        Filter compiled{FieldPaths::split(filter.field), filter.op, DocumentValues::stored(filter.value), {}};
        if (filter.op == Query::Op::In) {
            if (DocumentValues::kindOf(compiled.value) != DocumentValues::Kind::List)
                refuse(QStringLiteral("\"in\" needs a list of values"));
            compiled.sorted = DocumentValues::asList(compiled.value);
            const qsizetype count = compiled.sorted.size();
            // Refusing the empty list also lets `orderedRange` take the first and last of `sorted`
            // without a check.
            if (count == 0 || count > Query::maxInValues)
                refuse(QStringLiteral("\"in\" takes 1 to %1 values, not %2").arg(Query::maxInValues).arg(count));
            // `passes` runs a binary search over this list, so both must use the same comparison.
            std::sort(compiled.sorted.begin(), compiled.sorted.end(),
                      [](const QVariant &a, const QVariant &b) { return DocumentValues::compare(a, b) < 0; });
        }
        if (isRange(filter.op)
            && (DocumentValues::kindOf(compiled.value) == DocumentValues::Kind::Null || isNaN(compiled.value)))
            refuse(QStringLiteral("null and NaN can only be compared for equality"));
        m_filters.push_back(std::move(compiled));
    }

    for (const Query::Order &order : query.orders())
        m_orders.push_back({FieldPaths::split(order.field), order.direction == Query::Direction::Descending});
    // Without orders, a range filter on "age" sorts the result by age ascending, then by id. Only
    // the first range filter counts, and an explicit order switches this off.
    if (m_orders.empty()) {
        const auto range =
            std::find_if(m_filters.cbegin(), m_filters.cend(), [](const Filter &f) { return isRange(f.op); });
        if (range != m_filters.cend())
            m_orders.push_back({range->path, false});
    }
    // With orders a ascending and b descending, ties go by descending id; without orders, ids
    // ascend.
    m_idDescending = !m_orders.empty() && m_orders.back().descending;

    m_limit = query.rowLimit();
    // This also keeps `count - 1` in `updated` from wrapping around once the count is a `size_t`.
    if (m_limit && m_limit->count < 1)
        refuse(QStringLiteral("a limit must be at least 1, not %1").arg(m_limit->count));
    // Looks at the query's own orders, not `m_orders`, so an order implied by a range filter is
    // not enough.
    if (m_limit && m_limit->fromEnd && query.orders().isEmpty())
        refuse(QStringLiteral("limitToLast needs an order"));

    if (query.start())
        m_start = compileCursor(*query.start());
    if (query.end())
        m_end = compileCursor(*query.end());
}

CompiledQuery::Bound CompiledQuery::compileCursor(const Query::Cursor &cursor) const
{
    Bound bound;
    bound.inclusive = cursor.inclusive;
    if (!cursor.document) {
        // Values pair with orders by position and may be fewer: with orders a and b, the single
        // value 5 bounds a alone.
        if (cursor.values.size() > qsizetype(m_orders.size()))
            refuse(QStringLiteral("a cursor has more values than the query has orders"));
        for (const QVariant &value : cursor.values)
            bound.values.append(DocumentValues::stored(value));
        return bound;
    }
    const DocumentSnapshot &document = *cursor.document;
    if (!document.exists)
        refuse(QStringLiteral("a cursor needs a document that exists"));
    for (const Order &order : m_orders) {
        const QVariant *value = FieldPaths::find(document.data, order.path);
        if (!value)
            refuse(QStringLiteral("the cursor document lacks the ordered field \"%1\"")
                       .arg(order.path.join(QLatin1Char('.'))));
        bound.values.append(*value);
    }
    // The id narrows the bound to one place in the order, so rows that tie with the document on
    // each key still fall on one side of it.
    bound.documentId = document.id;
    return bound;
}

bool CompiledQuery::passes(const QVariant &value, const Filter &filter) const
{
    using DocumentValues::compare;
    using DocumentValues::kindOf;
    switch (filter.op) {
    case Query::Op::Equal:
        return DocumentValues::equal(value, filter.value);
    // The kinds must agree first, so the operand 10 never admits a text, however `compare` ranks
    // different kinds.
    case Query::Op::Less:
        return kindOf(value) == kindOf(filter.value) && compare(value, filter.value) < 0;
    case Query::Op::LessOrEqual:
        return kindOf(value) == kindOf(filter.value) && compare(value, filter.value) <= 0;
    case Query::Op::Greater:
        return kindOf(value) == kindOf(filter.value) && compare(value, filter.value) > 0;
    case Query::Op::GreaterOrEqual:
        return kindOf(value) == kindOf(filter.value) && compare(value, filter.value) >= 0;
    case Query::Op::In:
        return std::binary_search(
            filter.sorted.cbegin(), filter.sorted.cend(), value,
            [](const QVariant &a, const QVariant &b) { return DocumentValues::compare(a, b) < 0; });
    case Query::Op::ArrayContains: {
        if (value.typeId() != QMetaType::QVariantList)
            return false;
        const QVariantList &elements = DocumentValues::asList(value);
        return std::any_of(elements.cbegin(), elements.cend(),
                           [&](const QVariant &e) { return DocumentValues::equal(e, filter.value); });
    }
    }
    return false;
}

bool CompiledQuery::matches(const QVariantMap &data) const
{
    // A missing field fails whatever the operator, so an equality with null needs a field that is
    // present.
    for (const Filter &filter : m_filters) {
        const QVariant *value = FieldPaths::find(data, filter.path);
        if (!value || !passes(*value, filter))
            return false;
    }
    return std::all_of(m_orders.cbegin(), m_orders.cend(),
                       [&](const Order &order) { return FieldPaths::find(data, order.path) != nullptr; });
}

// Negative when the row comes before the bound in query order. For a descending order with bound
// 10, key 12 compares greater, the sign is flipped, and the row counts as before it. `keys` needs
// at least as many entries as the bound has values; `compileCursor` caps those at the number of
// orders.
int CompiledQuery::compareToBound(const QVariant *keys, const QString &id, const Bound &bound) const
{
    for (qsizetype i = 0; i < bound.values.size(); ++i) {
        const int byValue = DocumentValues::compare(keys[i], bound.values.at(i));
        if (byValue != 0)
            return m_orders[size_t(i)].descending ? -byValue : byValue;
    }
    // Without an id, rows that share the bound's values all tie with it, so an exclusive start at
    // 5 skips each row whose key is 5.
    if (!bound.documentId)
        return 0;
    const int byId = DocumentValues::compareText(id, *bound.documentId);
    return m_idDescending ? -byId : byId;
}

bool CompiledQuery::withinBounds(const QVariant *keys, const QString &id) const
{
    if (m_start) {
        const int position = compareToBound(keys, id, *m_start);
        if (position < 0 || (position == 0 && !m_start->inclusive))
            return false;
    }
    if (m_end) {
        const int position = compareToBound(keys, id, *m_end);
        if (position > 0 || (position == 0 && !m_end->inclusive))
            return false;
    }
    return true;
}

// The first differing key decides and the id settles ties. Both key arrays must hold one value per
// order.
int CompiledQuery::compareRows(const QVariant *aKeys, const QString &aId, const QVariant *bKeys,
                               const QString &bId) const
{
    for (size_t k = 0; k < m_orders.size(); ++k) {
        const int byValue = DocumentValues::compare(aKeys[k], bKeys[k]);
        if (byValue != 0)
            return m_orders[k].descending ? -byValue : byValue;
    }
    const int byId = DocumentValues::compareText(aId, bId);
    return m_idDescending ? -byId : byId;
}

int CompiledQuery::compareRows(const Row &a, const Row &b) const
{
    return compareRows(a.keys.data(), a.id, b.keys.data(), b.id);
}

std::optional<CompiledQuery::Row> CompiledQuery::rowFor(const QString &id, const QVariantMap &data) const
{
    // This must come first: the key lookups below are dereferenced unchecked, relying on `matches`
    // having found each ordered field.
    if (!matches(data))
        return std::nullopt;
    Row row{id, data, {}};
    for (const Order &order : m_orders)
        row.keys.append(*FieldPaths::find(data, order.path));
    if (!withinBounds(row.keys.data(), id))
        return std::nullopt;
    return row;
}

std::vector<CompiledQuery::Row> CompiledQuery::rows(DocumentStorage &storage) const
{
    // None here means the indexes could not serve the query, and only then is the whole collection
    // scanned. Both ways judge documents with `rowFor`.
    if (auto served = rowsFromIndexes(storage))
        return std::move(*served);
    // With a limit only the best rows are kept while scanning; the rest are neither kept nor sorted.
    Selection selection(*this);
    storage.forEach(m_collection, [&](const QString &id, const QVariantMap &data) {
        if (std::optional<Row> row = rowFor(id, data))
            selection.offer(std::move(*row));
    });
    return selection.take();
}

// `previous` must be this query's own result in query order. `changes` should name a document
// once, since each entry with matching data adds a row.
std::optional<std::vector<CompiledQuery::Row>> CompiledQuery::updated(const std::vector<Row> &previous,
                                                                      const QList<Changed> &changes) const
{
    QSet<QString> changedIds;
    std::vector<Row> arrived;
    for (const Changed &change : changes) {
        // Recorded for deleted and no longer matching documents too, so the merge drops their old
        // rows.
        changedIds.insert(change.id);
        if (change.after) {
            if (std::optional<Row> row = rowFor(change.id, *change.after))
                arrived.push_back(std::move(*row));
        }
    }
    const auto before = [&](const Row &a, const Row &b) { return compareRows(a, b) < 0; };
    std::sort(arrived.begin(), arrived.end(), before);

    std::vector<Row> result;
    result.reserve(previous.size() + arrived.size());
    auto next = arrived.begin();
    for (const Row &row : previous) {
        if (changedIds.contains(row.id))
            continue;
        // Arrivals that sort before the kept row go in ahead of it, which keeps the merged result
        // in query order without sorting it again.
        for (; next != arrived.end() && before(*next, row); ++next)
            result.push_back(std::move(*next));
        result.push_back(row);
    }
    std::move(next, arrived.end(), std::back_inserter(result));
    if (!m_limit)
        return result;

    // A full window may have left documents out; they all lie beyond its far end. The new window is
    // known only when it holds `count` rows none of which lies beyond that end.
    const size_t count = size_t(m_limit->count);
    // Fewer than `count` previous rows means they were all the matches, so the merge is complete.
    // Otherwise, take limit 2 over keys 1 and 2: deleting 1 and adding 5 gives 2 and 5, but an
    // unread 3 may exist, and as 5 lies beyond the old end 2, the answer is none.
    if (previous.size() == count) {
        if (result.size() < count)
            return std::nullopt;
        if (m_limit->fromEnd ? compareRows(result[result.size() - count], previous.front()) < 0
                             : compareRows(result[count - 1], previous.back()) > 0)
            return std::nullopt;
    }
    // With a limit of 2, keys 1, 2, 3 become 2, 3 when counted from the end and 1, 2 otherwise.
    if (result.size() > count) {
        if (m_limit->fromEnd)
            result.erase(result.begin(), result.end() - qsizetype(count));
        else
            result.resize(count);
    }
    return result;
}

// Keeps the order of the rows; each is marked as existing because it stands for a document that
// matched.
QList<DocumentSnapshot> CompiledQuery::snapshots(const std::vector<Row> &rows) const
{
    QList<DocumentSnapshot> documents;
    documents.reserve(qsizetype(rows.size()));
    for (const Row &row : rows)
        documents.append({row.id, m_collection.document(row.id), true, row.data});
    return documents;
}
