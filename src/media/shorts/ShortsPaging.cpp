/*
 * Stateless arithmetic that turns scroll offsets and row counts into the active page, the rows
 * that hold a player and the moment to ask for more. Rows are equally high, so row i starts at i *
 * pageHeight.
 */
#include "ShortsPaging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ShortsPaging {

std::optional<QString> nearestToMiddle(const QList<PageFrame> &frames, double viewportHeight)
{
    const double mid = viewportHeight * 0.5;
    std::optional<QString> best;
    double bestDistance = 0;
    for (const PageFrame &frame : frames) {
        const double distance = std::abs(frame.top + frame.height / 2 - mid);
        // On a tie the earlier frame stays: exactly halfway between rows 0 and 1, row 0 wins.
        if (!best || distance < bestDistance) {
            best = frame.id;
            bestDistance = distance;
        }
    }
    return best;
}

QList<PageFrame> builtFrames(const QStringList &ids, double contentY, double pageHeight)
{
    QList<PageFrame> frames;
    // Written as a negation so that a NaN height is turned away too.
    if (!(pageHeight > 0) || !std::isfinite(contentY))
        return frames;
    // Height 800 and contentY 1700 give rows 1 to 4, cut to the rows that exist.
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor(contentY / pageHeight)) - 1);
    const qsizetype last = std::min<qsizetype>(ids.size() - 1, qsizetype(std::floor(contentY / pageHeight)) + 2);
    for (qsizetype i = first; i <= last; ++i)
        frames.append({ids.at(i), double(i) * pageHeight - contentY, pageHeight});
    return frames;
}

PlayerRows PlayerRows::intersected(const PlayerRows &other) const
{
    // Ranges that don't meet, such as {1, 2} and {4, 5}, give {4, 2}: first above last means no
    // rows.
    return {std::max(first, other.first), std::min(last, other.last)};
}

PlayerRows playerRows(int activeIndex, double contentY, double pageHeight, int count, bool activeShows)
{
    const int active = std::max(activeIndex, 0);
    if (!(pageHeight > 0) || !std::isfinite(contentY) || count <= 0)
        return {active, active};
    // Half a pixel either way counts as resting on a page: a snapped list may stop a fraction off.
    constexpr double restingPx = 0.5;
    // Height 800 and contentY 1599.6 give row 2 at rest, not row 1 in a swipe.
    const double topRow = std::floor((contentY + restingPx) / pageHeight);
    if (topRow < 0 || topRow >= count)
        return {active, active};
    const int top = int(topRow);
    const bool twoShown = contentY - topRow * pageHeight > restingPx && top + 1 < count;
    const int bottom = twoShown ? top + 1 : top;
    if (active < top || active > bottom)
        return {active, active};
    if (!twoShown && activeShows && top + 1 < count)
        return {top, top + 1};
    return {top, bottom};
}

bool asksForMore(int activeIndex, int count)
{
    // An index past the end, left from a longer list, asks for nothing.
    return activeIndex >= 0 && activeIndex < count && activeIndex >= count - loadMoreWithin;
}

} // namespace ShortsPaging
