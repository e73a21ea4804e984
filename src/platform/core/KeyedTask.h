#pragma once

#include "Cancellation.h"

#include <qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace detail {
template<typename Result>
struct ResultCallback
{
    using type = std::function<void(Result)>;
};
template<>
struct ResultCallback<void>
{
    using type = std::function<void()>;
};
} // namespace detail

// Runs one piece of asynchronous work per key: starting it for another key (or restarting it)
// cancels the running one, whose result or error is then dropped. Destroying the helper cancels the
// work too, so a result never reaches an owner that is gone.
//
// `work` receives the token of its run and should stop early when it is cancelled; whatever it
// returns after the cancellation is discarded here either way.
template<typename Key, typename Result>
class KeyedTask
{
public:
    using Work = std::function<QCoro::Task<Result>(CancellationToken)>;
    using OnResult = typename detail::ResultCallback<Result>::type;
    using OnError = std::function<void(std::exception_ptr)>;

    KeyedTask() = default;
    KeyedTask(const KeyedTask &) = delete;
    KeyedTask &operator=(const KeyedTask &) = delete;
    ~KeyedTask() { cancel(); }

    // Starts `work` for `key` unless work for an equal key is already running.
    void start(Key key, Work work, OnResult onResult, OnError onError = {})
    {
        if (m_running && m_key == key)
            return;
        restart(std::move(key), std::move(work), std::move(onResult), std::move(onError));
    }

    // Cancels whatever runs and starts `work` for `key`.
    void restart(Key key, Work work, OnResult onResult, OnError onError = {})
    {
        cancel();
        m_key = std::move(key);
        m_running = true;
        m_source = CancellationSource();
        run(m_source.token(), std::move(work), std::move(onResult), std::move(onError), this);
    }

    void cancel(CancelReason reason = CancelReason::Cancelled)
    {
        if (m_running)
            m_source.cancel(reason);
        m_running = false;
    }

    bool isRunning() const { return m_running; }
    // The key of the running work, or of the last one started.
    const std::optional<Key> &key() const { return m_key; }

private:
    // Takes everything by value: it may outlive the call that started it.
    static QCoro::Task<> run(CancellationToken token, Work work, OnResult onResult, OnError onError, KeyedTask *owner)
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Result>) {
                co_await work(token);
                result.emplace(true);
            } else {
                result.emplace(co_await work(token));
            }
        } catch (...) {
            error = std::current_exception();
        }
        // A cancelled run's owner may be gone: touch nothing of it.
        if (token.isCancelled())
            co_return;
        owner->m_running = false;
        if (error) {
            if (onError)
                onError(error);
        } else if (onResult) {
            if constexpr (std::is_void_v<Result>)
                onResult();
            else
                onResult(std::move(*result));
        }
    }

    std::optional<Key> m_key;
    bool m_running = false;
    CancellationSource m_source;
};
