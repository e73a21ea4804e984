#pragma once

#include "sensors/LocationFix.h"

#include <qcorotask.h>

#include <memory>
#include <optional>

// One current position for any number of callers at once: a caller that asks while a request of
// the device runs joins it and gets the same answer. Every caller is answered exactly once, with
// the fix or with none: on a refusal or error of the device, when `timeoutMs` passes without an
// answer, or when the wait is destroyed (its callers then resume inside the destructor and must
// check their own owner). Asks for no permission. Main thread only.
class PositionWait
{
public:
    static constexpr qint64 timeoutMs = 20'000;

    explicit PositionWait(LocationAccuracy accuracy);
    PositionWait(const PositionWait &) = delete;
    PositionWait &operator=(const PositionWait &) = delete;
    ~PositionWait();

    QCoro::Task<std::optional<LocationFix>> next();
    // Callers waiting now.
    int waiting() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
