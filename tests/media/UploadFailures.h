#pragma once

#include "data/repository/FeedRepositoryError.h"

#include <exception>

// The "BunnyUpload" code of a failure; -1 for any other failure.
inline int bunnyCode(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FeedDomainError &error) {
        return error.domain() == FeedErrorDomain::bunny ? error.code() : -1;
    } catch (...) {
        return -1;
    }
}
