#include "PositionWait.h"

#include "Platform.h"
#include "core/Clock.h"
#include "sensors/LocationService.h"

#include <coroutine>
#include <utility>
#include <vector>

namespace {

// One caller of next(), living in its coroutine frame until it is answered.
struct PositionWaiter
{
    std::optional<LocationFix> fix;
    bool answered = false;
    std::coroutine_handle<> suspended;
};

} // namespace

struct PositionWait::State : std::enable_shared_from_this<PositionWait::State>
{
    LocationAccuracy accuracy;
    std::vector<PositionWaiter *> waiters;
    // Counts requests of the device, so that the answer of one that was given up finds no waiters.
    quint64 round = 0;
    bool asking = false;
    TimerHandle timeout;

    void answer(const std::optional<LocationFix> &fix)
    {
        asking = false;
        timeout.stop();
        // Taken out first: a resumed caller may ask again, and each is answered once.
        const std::vector<PositionWaiter *> answered = std::exchange(waiters, {});
        for (PositionWaiter *waiter : answered) {
            waiter->fix = fix;
            waiter->answered = true;
        }
        for (PositionWaiter *waiter : answered) {
            if (waiter->suspended)
                std::exchange(waiter->suspended, {}).resume();
        }
    }

    void ask()
    {
        if (asking)
            return;
        asking = true;
        const quint64 thisRound = ++round;
        const std::weak_ptr<State> weak = weak_from_this();
        timeout = Platform::current().clock().schedule(timeoutMs, [weak, thisRound] {
            if (const std::shared_ptr<State> state = weak.lock(); state && state->round == thisRound)
                state->answer(std::nullopt);
        });
        request(weak, thisRound, accuracy);
    }

    static QCoro::Task<> request(std::weak_ptr<State> weak, quint64 thisRound, LocationAccuracy accuracy)
    {
        const LocationOutcome outcome = co_await Platform::current().location().requestLocation(accuracy);
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->round != thisRound || !state->asking)
            co_return;
        if (const LocationFix *fix = std::get_if<LocationFix>(&outcome))
            state->answer(*fix);
        else
            state->answer(std::nullopt);
    }
};

PositionWait::PositionWait(LocationAccuracy accuracy) : m_state(std::make_shared<State>())
{
    m_state->accuracy = accuracy;
}

PositionWait::~PositionWait()
{
    const std::shared_ptr<State> state = std::move(m_state);
    state->answer(std::nullopt);
}

QCoro::Task<std::optional<LocationFix>> PositionWait::next()
{
    struct Awaiter
    {
        std::shared_ptr<State> state;
        PositionWaiter waiter;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            state->waiters.push_back(&waiter);
            state->ask();
            // The device may answer within the request: then there is nothing to wait for.
            if (waiter.answered)
                return false;
            waiter.suspended = handle;
            return true;
        }
        std::optional<LocationFix> await_resume() { return std::move(waiter.fix); }
    };
    // A named awaiter: g++ 12 may destroy a temporary one twice.
    Awaiter awaiter{m_state, {}};
    co_return co_await awaiter;
}

int PositionWait::waiting() const
{
    return int(m_state->waiters.size());
}
