#pragma once

#include <QString>

#include <exception>

// How a failed like call ends.
enum class LikeFailure {
    transient,  // tried again after a wait
    definitive, // the server refused the wish: it is dropped and the item shows its server state
    riderGone,  // the rider who made the wish is no longer the one signed in: it waits, queued, for
                // that rider's next load
};

// Classifies a failure of the like call for the wish of `uid`. `signedInUid` is the account signed
// in now (empty when none). The server's refusals (permission denied, not found, invalid argument,
// unauthenticated, failed precondition) are definitive only while the rider who made the wish is
// still signed in; the like call's own "FeedLike" 401 means that rider is not, so the wish stays.
LikeFailure classifyLikeFailure(const std::exception_ptr &failure, const QString &uid, const QString &signedInUid);

// What the rider reads when the server refused a like for good: a block by the item's author is named
// as the likely reason, as a refused comment names it.
QString refusedLikeText(const std::exception_ptr &failure);
