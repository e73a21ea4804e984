#pragma once

#include "backend/BackendError.h"
#include "testing/TaskProbe.h"

#include <optional>

// The BackendError that `task` ends with, or none when it succeeds.
template<typename T>
std::optional<BackendError> backendErrorOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const BackendError &error) {
        return error;
    }
    return std::nullopt;
}
