/*
 * Passes one turn between coroutines through a shared State, which lives on while a Turn still
 * points to it.
 */
#include "TurnQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

TurnQueue::TurnQueue() : m_state(std::make_shared<State>()) {}

bool TurnQueue::Turn::Wait::await_ready() const
{
    if (turn->m_state->busy)
        return false;
    turn->m_state->busy = true;
    return true;
}

void TurnQueue::Turn::Wait::await_suspend(std::coroutine_handle<> waiter) const
{
    turn->m_state->waiting.push_back(waiter);
}

TurnQueue::Turn::~Turn()
{
    // A Turn whose wait never completed holds nothing, so it must not free or pass on the turn of
    // another.
    if (!m_held)
        return;
    if (m_state->waiting.empty()) {
        m_state->busy = false;
        return;
    }
    // The turn stays taken and passes straight to the next waiter.
    const std::coroutine_handle<> next = m_state->waiting.front();
    m_state->waiting.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
