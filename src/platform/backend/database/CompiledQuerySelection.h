#pragma once

#include "CompiledQuery.h"

#include <algorithm>
#include <limits>
#include <vector>

// The best rows seen so far: all of them, or with a limit the `count` that come first in query order
// (last for limitToLast), kept in a heap; the rest are neither kept nor sorted.
class CompiledQuery::Selection
{
public:
    explicit Selection(const CompiledQuery &query)
        : m_query(query), m_fromEnd(query.m_limit && query.m_limit->fromEnd),
          m_capacity(query.m_limit ? size_t(query.m_limit->count) : std::numeric_limits<size_t>::max())
    {}

    bool full() const { return m_rows.size() >= m_capacity; }

    // Whether `row` was kept (it may push out the row that was kept last).
    bool offer(Row row)
    {
        if (m_rows.size() < m_capacity) {
            m_rows.push_back(std::move(row));
            if (m_query.m_limit)
                std::push_heap(m_rows.begin(), m_rows.end(), staysLonger());
            return true;
        }
        if (!staysLonger()(row, m_rows.front()))
            return false;
        std::pop_heap(m_rows.begin(), m_rows.end(), staysLonger());
        m_rows.back() = std::move(row);
        std::push_heap(m_rows.begin(), m_rows.end(), staysLonger());
        return true;
    }

    std::vector<Row> take()
    {
        std::sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) { return m_query.compareRows(a, b) < 0; });
        return std::move(m_rows);
    }

private:
    // Orders the heap: its front is the row that would leave first.
    struct StaysLonger
    {
        const Selection *selection;
        bool operator()(const Row &a, const Row &b) const
        {
            const int order = selection->m_query.compareRows(a, b);
            return selection->m_fromEnd ? order > 0 : order < 0;
        }
    };

    StaysLonger staysLonger() const { return {this}; }

    const CompiledQuery &m_query;
    bool m_fromEnd;
    size_t m_capacity;
    std::vector<Row> m_rows;
};
