#include "LikeFailure.h"

#include "FeedRepositoryError.h"

#include "backend/BackendError.h"

namespace {

bool isServerRefusal(int code)
{
    switch (static_cast<BackendCode>(code)) {
    case BackendCode::PermissionDenied:
    case BackendCode::NotFound:
    case BackendCode::InvalidArgument:
    case BackendCode::Unauthenticated:
    case BackendCode::FailedPrecondition:
        return true;
    default:
        return false;
    }
}

} // namespace

LikeFailure classifyLikeFailure(const std::exception_ptr &failure, const QString &uid, const QString &signedInUid)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FeedDomainError &error) {
        if (error.domain() == FeedErrorDomain::like && error.code() == 401)
            return LikeFailure::riderGone;
        return LikeFailure::transient;
    } catch (const BackendError &error) {
        if (error.domain() != ErrorDomain::functions || !isServerRefusal(error.code()))
            return LikeFailure::transient;
        // A refusal that arrives after a sign-out or a change of account says nothing about the
        // wish itself.
        return signedInUid == uid ? LikeFailure::definitive : LikeFailure::riderGone;
    } catch (...) {
        return LikeFailure::transient;
    }
}
