/*
 * Sorts a stored exception by rethrowing it and catching it by type, and picks the text for a
 * refused like. Whatever is not recognised counts as transient, so an unknown error never drops a
 * wish. Both functions need a non-null exception pointer, since rethrowing a null one is
 * undefined.
 */
#include "LikeFailure.h"

#include "FeedRepositoryError.h"

#include "RiderBlocks.h"
#include "backend/BackendError.h"
#include "text/FeatureText.h"

namespace {

bool isServerRefusal(int code)
{
    // Codes outside the listed ones, including values the enum does not name, reach the default
    // and count as no refusal.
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
        // The same code from a domain other than functions is retried, as only a refusal by the
        // like function itself can be definitive.
        if (error.domain() != ErrorDomain::functions || !isServerRefusal(error.code()))
            return LikeFailure::transient;
        // A refusal that arrives after a sign-out or a change of account says nothing about the
        // wish itself.
        return signedInUid == uid ? LikeFailure::definitive : LikeFailure::riderGone;
    } catch (...) {
        return LikeFailure::transient;
    }
}

QString refusedLikeText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        // Any other backend error leaves the try block normally and gets the general text below,
        // as do foreign exceptions through the empty handler.
        if (RiderBlocks::isRefusal(error))
            return featureText(QStringLiteral("Like konnte nicht gespeichert werden. Möglicherweise hat dich die Person "
                                              "blockiert, die den Beitrag veröffentlicht hat."),
                               QStringLiteral("Could not save the like. The person who posted this may have blocked you."));
    } catch (...) {
    }
    return featureText(QStringLiteral("Like konnte nicht gespeichert werden."), QStringLiteral("Could not save the like."));
}
