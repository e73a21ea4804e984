#pragma once

#include <QtGlobal>

// The terms of the feed's scores. Each term stays within its weight whatever the stored counters
// and interests hold: negative counters count as 0, interests that are not finite count as 0, and
// times too far from now to subtract count as very old or as new.
namespace FeedScores {

inline constexpr double videoRecencyWeight = 0.32;
inline constexpr double videoEngagementWeight = 0.26;
inline constexpr double postRecencyWeight = 0.38;
inline constexpr double postEngagementWeight = 0.22;
inline constexpr double interestWeight = 0.12;
inline constexpr double videoFollowedWeight = 0.12;
inline constexpr double postFollowedWeight = 0.14;
inline constexpr double likedAuthorWeight = 0.04;
inline constexpr double seenPenalty = -0.3;
inline constexpr double jitterWeight = 0.04;
// An earlier place of the same author costs a post this much when it competes for the next place.
inline constexpr double postRepeatPenalty = 0.18;

// `weight` halved for every 72 hours of age; the full weight for items dated in the future.
double recency(double weight, qint64 nowMs, qint64 createdAtMs);
// 0.26 × min(4 × (likes + 2 × comments + 1) / (views + 20), 1).
double videoEngagement(qint64 likeCount, qint64 commentCount, qint64 viewCount);
// 0.22 × (likes + 2 × comments + 1) / (likes + 2 × comments + 12): from 0.22/12 toward 0.22.
double postEngagement(qint64 likeCount, qint64 commentCount);
// 0.12 × the stored interest / 20, the quotient limited to −1 … 1.
double interest(double storedInterest);

} // namespace FeedScores
