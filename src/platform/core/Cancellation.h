#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

// Why a piece of work stopped before it finished.
enum class CancelReason {
    None,           // still running
    Cancelled,      // its owner asked it to stop (a restart, a screen that went away)
    DeadlinePassed, // it ran out of time
};

namespace detail {
struct CancelState;
}

// Thrown by work that gives up because its token was cancelled.
class OperationCancelled : public std::exception
{
public:
    explicit OperationCancelled(CancelReason reason = CancelReason::Cancelled) : m_reason(reason) {}
    CancelReason reason() const { return m_reason; }
    const char *what() const noexcept override;

private:
    CancelReason m_reason;
};

// Keeps a callback registered with a token; dropping it unregisters the callback.
class CancelSubscription
{
public:
    CancelSubscription() = default;
    CancelSubscription(std::weak_ptr<detail::CancelState> state, quint64 id);
    CancelSubscription(CancelSubscription &&other) noexcept;
    CancelSubscription &operator=(CancelSubscription &&other) noexcept;
    CancelSubscription(const CancelSubscription &) = delete;
    CancelSubscription &operator=(const CancelSubscription &) = delete;
    ~CancelSubscription();

    void reset();

private:
    std::weak_ptr<detail::CancelState> m_state;
    quint64 m_id = 0;
};

// The read side of a cancellation: work checks it after every suspension point. A default token is
// never cancelled.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const;
    CancelReason reason() const;
    // Throws OperationCancelled when cancelled.
    void throwIfCancelled() const;

    // Calls `callback` once, synchronously inside cancel(); at once when already cancelled. Callers
    // that resume coroutines from it must defer the resumption (see Clock::sleep).
    [[nodiscard]] CancelSubscription onCancel(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancelState> m_state;
};

// The write side: hands out tokens and cancels them all at once.
class CancellationSource
{
public:
    CancellationSource();

    CancellationToken token() const;
    // Cancels every token of this source; later calls keep the first reason.
    void cancel(CancelReason reason = CancelReason::Cancelled);
    bool isCancelled() const;

private:
    std::shared_ptr<detail::CancelState> m_state;
};
