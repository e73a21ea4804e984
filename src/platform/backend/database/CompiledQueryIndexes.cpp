// Serving a compiled query from the field indexes of its store: only documents that may belong to the
// result are read, and a limited query stops as soon as no later document can enter it.

#include "CompiledQuery.h"

#include "CompiledQuerySelection.h"
#include "DocumentValues.h"
#include "FieldPaths.h"
#include "IndexKeys.h"

#include <algorithm>
#include <limits>

namespace {

// Equality filters may gather this many documents (and at least this many times the limit) before
// walking the ordered field's index is cheaper.
constexpr size_t equalityCandidates = 200;
constexpr size_t equalityCandidatesPerRow = 20;

// Whether the upper end `a` admits fewer keys than `b` (an end admits the keys it begins, too).
bool tighterEnd(const std::string &a, const std::string &b)
{
    if (a.starts_with(b))
        return true;
    if (b.starts_with(a))
        return false;
    return a < b;
}

void raiseStart(DocumentStorage::IndexRange &range, const std::string &from)
{
    if (from > range.from)
        range.from = from;
}

void lowerEnd(DocumentStorage::IndexRange &range, const std::string &to)
{
    if (range.to.empty() || tighterEnd(to, range.to))
        range.to = to;
}

} // namespace

DocumentStorage::IndexRange CompiledQuery::orderedRange() const
{
    using IndexKeys::kindPrefix;
    using IndexKeys::valueKey;
    const Order &first = m_orders.front();
    DocumentStorage::IndexRange range;
    for (const Filter &filter : m_filters) {
        if (filter.path != first.path)
            continue;
        switch (filter.op) {
        case Query::Op::Equal:
            raiseStart(range, valueKey(filter.value));
            lowerEnd(range, valueKey(filter.value));
            break;
        case Query::Op::In:
            raiseStart(range, valueKey(filter.sorted.front()));
            lowerEnd(range, valueKey(filter.sorted.back()));
            break;
        case Query::Op::Greater:
        case Query::Op::GreaterOrEqual:
            // Ranges stay within their value's kind.
            raiseStart(range, valueKey(filter.value));
            lowerEnd(range, kindPrefix(filter.value));
            break;
        case Query::Op::Less:
        case Query::Op::LessOrEqual:
            raiseStart(range, kindPrefix(filter.value));
            lowerEnd(range, valueKey(filter.value));
            break;
        case Query::Op::ArrayContains:
            break;
        }
    }
    // A cursor's first value bounds the first ordered field from its side of the query order.
    if (m_start && !m_start->values.isEmpty()) {
        const std::string key = valueKey(m_start->values.front());
        first.descending ? lowerEnd(range, key) : raiseStart(range, key);
    }
    if (m_end && !m_end->values.isEmpty()) {
        const std::string key = valueKey(m_end->values.front());
        first.descending ? raiseStart(range, key) : lowerEnd(range, key);
    }
    return range;
}

std::optional<std::vector<QString>> CompiledQuery::idsFromEqualities(DocumentStorage &storage, size_t cap) const
{
    const auto equality = std::find_if(m_filters.cbegin(), m_filters.cend(), [](const Filter &filter) {
        return filter.op == Query::Op::Equal || filter.op == Query::Op::In;
    });
    if (equality == m_filters.cend())
        return std::nullopt;
    const QVariantList values = equality->op == Query::Op::In ? equality->sorted : QVariantList{equality->value};
    std::vector<QString> ids;
    for (const QVariant &value : values) {
        const std::string key = IndexKeys::valueKey(value);
        const bool indexed = storage.scanIndex(m_collection, equality->path, false, {key, key},
                                               [&](const QString &id, std::string_view) {
                                                   ids.push_back(id);
                                                   return ids.size() <= cap;
                                               });
        if (!indexed || ids.size() > cap)
            return std::nullopt;
    }
    // Values that tie in the index ("in" with 1 and 1.0) list a document more than once.
    const auto byId = [](const QString &a, const QString &b) { return DocumentValues::compareText(a, b) < 0; };
    std::sort(ids.begin(), ids.end(), byId);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::optional<std::vector<CompiledQuery::Row>> CompiledQuery::rowsFromIndexes(DocumentStorage &storage) const
{
    Selection selection(*this);
    const auto offerDocument = [&](const QString &id, const QVariantMap &data) {
        if (std::optional<Row> row = rowFor(id, data))
            return selection.offer(std::move(*row));
        return false;
    };
    const auto read = [&](const QString &id) { return storage.readById(m_collection, id); };

    // The index of the first ordered field, walked in query order (from the end for limitToLast). Keys
    // never go back along the walk, so once the selection is full a key past the last one kept can
    // only belong to documents that come later in every respect.
    std::string lastKept;
    const auto walk = [&](const QString &id, std::string_view key) {
        if (selection.full() && key != lastKept)
            return false;
        const std::optional<QVariantMap> data = read(id);
        if (!data)
            return true; // a stale entry of a document that is gone
        const QVariant *value = FieldPaths::find(*data, m_orders.front().path);
        if (!value || IndexKeys::valueKey(*value) != key)
            return true; // a stale entry: the document's entry for its value comes elsewhere
        if (offerDocument(id, *data))
            lastKept = key;
        return true;
    };
    const bool descending = !m_orders.empty() && m_orders.front().descending != (m_limit && m_limit->fromEnd);

    // An equality on another field than the first ordered one: a compound index of the two holds the
    // documents of each value in that field's order, and the values' stretches merged are the walk
    // above restricted to the equality's documents.
    for (const Filter &filter : m_filters) {
        if (m_orders.empty() || (filter.op != Query::Op::Equal && filter.op != Query::Op::In)
            || filter.path == m_orders.front().path)
            continue;
        std::vector<std::string> keys;
        for (const QVariant &value : filter.op == Query::Op::In ? filter.sorted : QVariantList{filter.value})
            keys.push_back(IndexKeys::valueKey(value));
        // Values that tie in the index ("in" with 1 and 1.0) share a stretch.
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        if (storage.scanCompound(m_collection, filter.path, keys, m_orders.front().path, descending, orderedRange(), walk))
            return selection.take();
    }

    const size_t cap = m_limit ? std::max(equalityCandidates, equalityCandidatesPerRow * size_t(m_limit->count))
                               : std::numeric_limits<size_t>::max();
    if (const std::optional<std::vector<QString>> ids = idsFromEqualities(storage, cap)) {
        // Without an order the ids come in result order, and the first `count` that match are it.
        for (const QString &id : *ids) {
            if (m_orders.empty() && selection.full())
                break;
            if (const std::optional<QVariantMap> data = read(id))
                offerDocument(id, *data);
        }
        return selection.take();
    }

    if (m_orders.empty()) {
        const bool scanned = storage.scanInIdOrder(m_collection, false, [&](const QString &id, const QVariantMap &data) {
            offerDocument(id, data);
            return !selection.full();
        });
        return scanned ? std::optional(selection.take()) : std::nullopt;
    }

    const bool scanned = storage.scanIndex(m_collection, m_orders.front().path, descending, orderedRange(), walk);
    return scanned ? std::optional(selection.take()) : std::nullopt;
}
