#pragma once

#include "backend/database/WriteBatch.h"

#include <QString>

// The write batches of one follow edge: both edge documents with their precondition and both counter
// increments, in the order the backend's rules read them.
namespace SocialBatches {

// Creates both edges with `createdAtEpochMillis` (fails with AlreadyExists when the edge is there)
// and raises both counters; fails with NotFound when either rider's document is missing.
WriteBatch follow(const QString &me, const QString &target, qint64 createdAtEpochMillis);
// Deletes both edges (fails with NotFound when one is missing) and lowers both counters.
WriteBatch unfollow(const QString &me, const QString &target);

} // namespace SocialBatches
