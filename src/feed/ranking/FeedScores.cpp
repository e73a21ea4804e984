#include "FeedScores.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double hourMs = 3'600'000.0;
constexpr double halfLifeHours = 72.0;

// Counters are written by many clients; a negative one is a fault elsewhere and counts as nothing.
double counter(qint64 value)
{
    return static_cast<double>(std::max<qint64>(value, 0));
}

// likes + 2 × comments + 1, in floating point so that no stored value can overflow it.
double interactions(qint64 likeCount, qint64 commentCount)
{
    return counter(likeCount) + 2.0 * counter(commentCount) + 1.0;
}

} // namespace

namespace FeedScores {

double recency(double weight, qint64 nowMs, qint64 createdAtMs)
{
    // In floating point: the difference of two extreme stamps leaves the 64-bit range.
    const double ageMs = static_cast<double>(nowMs) - static_cast<double>(createdAtMs);
    return weight * std::exp(std::max(ageMs, 0.0) / hourMs * (-std::numbers::ln2) / halfLifeHours);
}

double videoEngagement(qint64 likeCount, qint64 commentCount, qint64 viewCount)
{
    const double engagement = 4.0 * interactions(likeCount, commentCount) / (counter(viewCount) + 20.0);
    return videoEngagementWeight * std::min(engagement, 1.0);
}

double postEngagement(qint64 likeCount, qint64 commentCount)
{
    const double done = interactions(likeCount, commentCount);
    const double engagement = done / (done + 11.0);
    return postEngagementWeight * std::min(engagement, 1.0);
}

double interest(double storedInterest)
{
    if (!std::isfinite(storedInterest))
        return 0.0;
    return interestWeight * std::clamp(storedInterest / 20.0, -1.0, 1.0);
}

} // namespace FeedScores
