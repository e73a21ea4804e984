#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pager's decisions, as plain functions of what is on screen.
namespace ShortsPaging {

// How many of the last pages ask the feed for more when one of them becomes active.
inline constexpr int loadMoreWithin = 5;

// A built page's place in the pager's visible area (top 0 is the top of the area).
struct PageFrame
{
    QString id;
    double top = 0;
    double height = 0;

    bool operator==(const PageFrame &) const = default;
};

// The page whose vertical middle is nearest to the middle of an area `viewportHeight` high; the
// first of equally near pages wins; none without frames.
std::optional<QString> nearestToMiddle(const QList<PageFrame> &frames, double viewportHeight);

// The frames of the pages the pager has built for a scroll position `contentY` with pages
// `pageHeight` high: the pages that touch the visible area and one on either side.
QList<PageFrame> builtFrames(const QStringList &ids, double contentY, double pageHeight);

// The rows of the pages that hold a player, `first` to `last` (none when `last` < `first`).
struct PlayerRows
{
    int first = 0;
    int last = -1;

    bool contains(int row) const { return row >= first && row <= last; }
    // The rows in both.
    PlayerRows intersected(const PlayerRows &other) const;

    bool operator==(const PlayerRows &) const = default;
};

// The rows whose pages hold a player: the active page, and while a swipe moves the pages, the other
// page it shows, so that the page a swipe heads to has made its player ready (its movie loaded and
// its first picture shown, paused) by the time it becomes active, and the page it leaves keeps
// its picture until it is off screen. Once the active page's video shows (`activeShows`), the page
// after it makes its player ready too, while the pages rest: loading a movie and decoding its first
// picture takes longer than a swipe on a busy machine. A swipe back shows the page before instead,
// and the page after lets go of its player. A player holds a decoder and its pictures, so no other
// page holds one: the pages beside them show their short's still, and the number of players, their
// threads and connections stays the same however many pages the pager holds. The list is scrolled
// to `contentY` with pages `pageHeight` high among `count`; the active page alone while that place
// is unknown or does not show the active page (a jump on its way). Before there is an active page
// (-1), the first page.
PlayerRows playerRows(int activeIndex, double contentY = 0, double pageHeight = 0, int count = 0,
                      bool activeShows = false);

// Whether the page at `activeIndex` among `count` pages is one of the last five (-1: not found).
bool asksForMore(int activeIndex, int count);

} // namespace ShortsPaging
