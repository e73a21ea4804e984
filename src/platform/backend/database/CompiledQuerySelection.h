#pragma once

#include "CompiledQuery.h"

#include <algorithm>
#include <limits>
#include <vector>

// The best rows seen so far: all of them, or with a limit the `count` that come first in query order
// (last for limitToLast); the rest are neither kept nor sorted. Rows offered in the order they stay
// (as an index walk offers them) are only appended, one comparison each; from the first row out of
// that order on, a limited selection keeps its rows in a heap.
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
        if (m_inOrder) {
            // Appended rows stay in the order they would stay; a row that would not stay longer than
            // the last one belongs behind it, and when the selection is full it belongs nowhere.
            if (m_rows.empty() || !staysLonger()(row, m_rows.back())) {
                if (full())
                    return false;
                m_rows.push_back(std::move(row));
                return true;
            }
            m_inOrder = false;
            if (m_query.m_limit)
                std::make_heap(m_rows.begin(), m_rows.end(), staysLonger());
        }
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
        if (!m_inOrder)
            std::sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) { return m_query.compareRows(a, b) < 0; });
        else if (m_fromEnd)
            std::reverse(m_rows.begin(), m_rows.end()); // they stay longest from the end of the query order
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
    bool m_inOrder = true;
    std::vector<Row> m_rows;
};
