/*
 * Cancels work cooperatively: a source and its tokens share one CancelState, while subscriptions
 * hold it weakly and so never keep it alive. Cancelling records the reason once, then runs the
 * registered callbacks in registration order on the caller's stack. Nothing here locks, so one
 * state's source, tokens and subscriptions belong on one thread.
 */
#include "Cancellation.h"

#include <utility>
#include <vector>

namespace detail {

struct CancelState
{
    CancelReason reason = CancelReason::None;
    // Starts at 1 because id 0 marks a subscription that holds nothing.
    quint64 nextId = 1;
    std::vector<std::pair<quint64, std::function<void()>>> callbacks;

    void remove(quint64 id)
    {
        std::erase_if(callbacks, [id](const auto &entry) { return entry.first == id; });
    }
};

} // namespace detail

const char *OperationCancelled::what() const noexcept
{
    return m_reason == CancelReason::DeadlinePassed ? "deadline passed" : "cancelled";
}

CancelSubscription::CancelSubscription(std::weak_ptr<detail::CancelState> state, quint64 id)
    : m_state(std::move(state)), m_id(id)
{
}

// Zeroing the source's id leaves its destructor nothing to unregister, so the callback stays
// registered under the new owner.
CancelSubscription::CancelSubscription(CancelSubscription &&other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

CancelSubscription &CancelSubscription::operator=(CancelSubscription &&other) noexcept
{
    if (this != &other) {
        // The callback held so far must be unregistered first; once the id is overwritten, nothing
        // could remove it.
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancelSubscription::~CancelSubscription()
{
    reset();
}

void CancelSubscription::reset()
{
    if (auto state = m_state.lock(); state && m_id != 0)
        state->remove(m_id);
    m_state.reset();
    m_id = 0;
}

bool CancellationToken::isCancelled() const
{
    return m_state && m_state->reason != CancelReason::None;
}

CancelReason CancellationToken::reason() const
{
    return m_state ? m_state->reason : CancelReason::None;
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw OperationCancelled(reason());
}

CancelSubscription CancellationToken::onCancel(std::function<void()> callback) const
{
    if (!m_state)
        return {};
    // On a cancelled token the callback runs before the caller receives the subscription, which is
    // then empty.
    if (m_state->reason != CancelReason::None) {
        callback();
        return {};
    }
    const quint64 id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(callback));
    return CancelSubscription(m_state, id);
}

CancellationSource::CancellationSource() : m_state(std::make_shared<detail::CancelState>()) {}

CancellationToken CancellationSource::token() const
{
    return CancellationToken(m_state);
}

void CancellationSource::cancel(CancelReason reason)
{
    if (m_state->reason != CancelReason::None || reason == CancelReason::None)
        return;
    // Set before the callbacks run: a nested cancel() then returns at the guard, and a nested
    // onCancel() calls back at once instead of joining a list that is never run again.
    m_state->reason = reason;
    // A callback may drop other subscriptions (or its own): take the list before calling.
    auto callbacks = std::exchange(m_state->callbacks, {});
    for (auto &entry : callbacks)
        entry.second();
}

bool CancellationSource::isCancelled() const
{
    return m_state->reason != CancelReason::None;
}
