#pragma once

#include <coroutine>
#include <deque>
#include <memory>

// One turn at a time for coroutines, first come first served: a coroutine takes a Turn, waits for
// it (`TurnQueue::Turn turn = queue.turn(); auto waiting = turn.wait(); co_await waiting;`) and
// the turn passes on when the Turn goes out of scope. The next waiter resumes from the event loop,
// never inside the release. Main thread only.
class TurnQueue
{
    struct State
    {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Turn
    {
    public:
        struct Wait
        {
            Turn *turn;
            bool await_ready() const;
            void await_suspend(std::coroutine_handle<> waiter) const;
            void await_resume() const { turn->m_held = true; }
        };

        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

        Wait wait() { return Wait{this}; }

    private:
        friend class TurnQueue;
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}

        std::shared_ptr<State> m_state;
        bool m_held = false;
    };

    TurnQueue();

    [[nodiscard]] Turn turn() { return Turn(m_state); }

private:
    std::shared_ptr<State> m_state;
};
