#include "SerialTurns.h"

#include <QTimer>

bool SerialTurns::Wait::await_ready()
{
    if (m_turns.m_keys.contains(m_key))
        return false;
    m_turns.m_keys.insert(m_key, {});
    return true;
}

void SerialTurns::Wait::await_suspend(std::coroutine_handle<> waiting)
{
    m_turns.m_keys[m_key].waiting.push_back(waiting);
}

SerialTurns::Held::~Held()
{
    if (m_turns)
        m_turns->release(m_key);
}

void SerialTurns::release(const QString &key)
{
    const auto found = m_keys.find(key);
    if (found == m_keys.end())
        return;
    if (found->waiting.empty()) {
        m_keys.erase(found);
        return;
    }
    // The next waiter keeps the key; it resumes from the event loop, not inside the work that just
    // ended (whose frame is being torn down).
    const std::coroutine_handle<> next = found->waiting.front();
    found->waiting.pop_front();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}
