#pragma once

#include <atomic>
#include <memory>
#include <optional>

// The newest of a series of values that one thread hands to another: a value put in replaces one
// not taken yet, and the taker takes the newest. Neither side ever waits for the other: the slot
// is exchanged whole, without a lock, and a replaced value is destroyed on the thread that put the
// newer one in. (With a lock, a taker waited for as long as the thread putting a value in stood
// stopped while it held the lock, on a busy machine for a tenth of a second, and the more so when
// the replaced value's destruction itself waited for another lock, as a video picture's does.)
template <typename T>
class HandOverSlot
{
public:
    HandOverSlot() = default;
    ~HandOverSlot() { delete m_waiting.exchange(nullptr); }
    HandOverSlot(const HandOverSlot &) = delete;
    HandOverSlot &operator=(const HandOverSlot &) = delete;

    // Puts `value` in; true when the taker is to be told, false when it has been told already and has
    // not taken since (it will find this value).
    bool put(T value)
    {
        delete m_waiting.exchange(new T(std::move(value)));
        return !m_told.exchange(true);
    }

    // The value waiting, if one does.
    std::optional<T> take()
    {
        // Before the slot is emptied: a value put in after this tells the taker again.
        m_told = false;
        const std::unique_ptr<T> taken(m_waiting.exchange(nullptr));
        if (!taken)
            return std::nullopt;
        return std::move(*taken);
    }

    bool waiting() const { return m_waiting.load() != nullptr; }

private:
    std::atomic<T *> m_waiting = nullptr;
    std::atomic<bool> m_told = false;
};
