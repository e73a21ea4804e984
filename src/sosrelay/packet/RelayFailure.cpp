/*
 * Sorts relay failures into passing and final ones: another domain counts as passing whatever its
 * code, and an unlisted functions code is final.
 */
#include "RelayFailure.h"

#include "backend/BackendError.h"

bool isTransientRelayFailure(const BackendError &failure)
{
    if (failure.domain() != ErrorDomain::functions)
        return true;
    switch (BackendCode(failure.code())) {
    case BackendCode::DeadlineExceeded:
    case BackendCode::ResourceExhausted:
    case BackendCode::Internal:
    case BackendCode::Unavailable:
    case BackendCode::Unauthenticated:
        return true;
    default:
        return false;
    }
}
