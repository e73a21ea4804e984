/*
 * Runs the paging and gesture functions of the shorts player as plain calls, with no pager or
 * window behind them. Most checks come in pairs: QTest runs the slot ending in _data first, then
 * calls the slot of the same name once for each row, which fetches its columns and compares the
 * function's answer. The paging part goes from scroll position to built frames to the active page,
 * and from the active page to the rows that hold a player. The gesture part pins both sides of
 * each time and distance limit. The tests share no state, so their order does not matter.
 */
#include "TestRunner.h"

#include "player/ShortGestures.h"
#include "shorts/ShortsPaging.h"

#include <QTest>

using ShortGestures::Press;

// The pager's and the gestures' decisions as tables: which page is active for a scroll position,
// which active page asks for more, and what a press is.
class ShortsDecisionsTest : public QObject
{
    Q_OBJECT

    static QStringList pages(int count)
    {
        // The ids count from zero, so "s150" is the page at index 150 and its top lies at 150
        // times the page height.
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(QStringLiteral("s%1").arg(i));
        return ids;
    }

private Q_SLOTS:
    void activePageForScroll_data()
    {
        // QTest checks the type of each value in a row against its column, so the scroll positions
        // are written as 0.0 and not 0.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("contentY");
        QTest::addColumn<QString>("active");

        // Pages 800 high: the middle of the screen is at 400.
        QTest::newRow("resting on the first page") << 3 << 0.0 << "s0";
        // At 399 the first page's centre is at 400 - 399 = 1 and the second's at 801. They lie 399
        // and 401 away from the middle at 400, so s0 wins; at 401 the two distances swap and s1
        // takes over.
        QTest::newRow("a slow drag short of half a page keeps the page") << 3 << 399.0 << "s0";
        QTest::newRow("past half a page the next one is active, before the scroll settles") << 3 << 401.0 << "s1";
        QTest::newRow("resting on the second page") << 3 << 800.0 << "s1";
        QTest::newRow("dragging back past half a page") << 3 << 1199.0 << "s1";
        QTest::newRow("the last page") << 3 << 1600.0 << "s2";
        QTest::newRow("a single page whatever the overscroll") << 1 << 300.0 << "s0";
        // 120000 / 800 = 150. The row has 200 pages, so it also exercises the limit on the number
        // of frames built.
        QTest::newRow("deep in a long list") << 200 << 120'000.0 << "s150";
    }

    // Feeds the frames from builtFrames straight into nearestToMiddle, so a wrong top in the first
    // shows up as a wrong page from the second.
    void activePageForScroll()
    {
        QFETCH(int, count);
        QFETCH(double, contentY);
        QFETCH(QString, active);
        const QList<ShortsPaging::PageFrame> frames = ShortsPaging::builtFrames(pages(count), contentY, 800);
        // However long the list is, only the few pages around the scroll position may become
        // frames. Building all 200 would still give the right active page, so the limit needs its
        // own check.
        QVERIFY(frames.size() <= 4);
        QCOMPARE(ShortsPaging::nearestToMiddle(frames, 800), std::optional<QString>(active));
    }

    // With nothing to choose from the answer is an empty optional and not an empty id, so a caller
    // can tell "no page" from a page.
    void noFramesNoChoice()
    {
        QCOMPARE(ShortsPaging::nearestToMiddle({}, 800), std::nullopt);
        QVERIFY(ShortsPaging::builtFrames({}, 0, 800).isEmpty());
        // Before the pager has a size nothing is built.
        QVERIFY(ShortsPaging::builtFrames(pages(3), 0, 0).isEmpty());
    }

    void equallyNearFirstWins()
    {
        // The centres are at -400 + 400 = 0 and 400 + 400 = 800, both 400 away from the middle. On
        // such a tie the earlier frame in the list has to win, which keeps the choice stable
        // exactly halfway between two pages.
        const QList<ShortsPaging::PageFrame> frames{{QStringLiteral("a"), -400, 800}, {QStringLiteral("b"), 400, 800}};
        QCOMPARE(ShortsPaging::nearestToMiddle(frames, 800), std::optional<QString>(QStringLiteral("a")));
    }

    // A page asks when its index is within the list and at least count - 5. With 30 items that
    // starts at index 25, with six at index 1, and with five or fewer each page asks.
    void asksForMore_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("asks");

        QTest::newRow("one item: its first page asks") << 0 << 1 << true;
        QTest::newRow("five items: the first page is among the last five") << 0 << 5 << true;
        QTest::newRow("six items: the first page asks for nothing") << 0 << 6 << false;
        QTest::newRow("six items: the second page asks") << 1 << 6 << true;
        QTest::newRow("thirty items: the 25th page is the first of the last five") << 25 << 30 << true;
        QTest::newRow("thirty items: the 24th page asks for nothing") << 24 << 30 << false;
        QTest::newRow("the last page asks") << 29 << 30 << true;
        // Index -1 and an empty list need the range check as well: -1 >= 3 - 5 and 0 >= 0 - 5 are
        // both true, so the distance to the end alone would ask here.
        QTest::newRow("a page not among the items asks for nothing") << -1 << 3 << false;
        QTest::newRow("no items") << 0 << 0 << false;
    }

    void asksForMore()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, asks);
        QCOMPARE(ShortsPaging::asksForMore(index, count), asks);
    }

    // These rows use playerRows with the active index alone, without a scroll position; the answer
    // is then a single row.
    void holdsPlayer_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<bool>("holds");

        QTest::newRow("the active page holds one") << 5 << 5 << true;
        QTest::newRow("the page above the active one shows its still") << 4 << 5 << false;
        QTest::newRow("the page below the active one shows its still") << 6 << 5 << false;
        QTest::newRow("far below: none") << 29 << 0 << false;
        // An active index of -1 means no page is active yet. It is treated like row 0, so the
        // first page can have its player before any page becomes active.
        QTest::newRow("no active page yet: the first page holds one") << 0 << -1 << true;
        QTest::newRow("no active page yet: the second page shows its still") << 1 << -1 << false;
        QTest::newRow("a row the list does not have holds none") << -1 << 0 << false;
    }

    void holdsPlayer()
    {
        QFETCH(int, row);
        QFETCH(int, activeIndex);
        QFETCH(bool, holds);
        QCOMPARE(ShortsPaging::playerRows(activeIndex).contains(row), holds);
    }

    // While a swipe moves the pages, both pages on screen hold a player: the one it heads to has its
    // movie ready when it becomes active, the one it leaves keeps its picture. At rest the page on
    // screen holds one, and once its video shows, the page after it too; a swipe back lets go of
    // that one. A place that does not show the active page (a jump on its way) gives the active
    // page alone.
    void playerRowsFollowTheSwipe_data()
    {
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<double>("pages"); // where the list is scrolled to, in pages
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shows"); // the active page's video shows its picture
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");

        QTest::newRow("at rest: the page on screen") << 5 << 5.0 << 800.0 << 30 << false << 5 << 5;
        // 5.0004 pages are 4000.32 px, a third of a pixel past page 5. Without some tolerance such
        // a rounding rest would count as a swipe and give a second page a player.
        QTest::newRow("at rest a fraction of a pixel off: still one") << 5 << 5.0004 << 800.0 << 30 << false << 5 << 5;
        QTest::newRow("at rest a fraction of a pixel short: still one") << 5 << 4.9996 << 800.0 << 30 << false << 5 << 5;
        // 5.01 pages are 4008 px, so the screen covers 4008 to 4808 and page 6, which starts at
        // 4800, shows its first 8 px.
        QTest::newRow("a swipe on has begun: the page it heads to too") << 5 << 5.01 << 800.0 << 30 << false << 5 << 6;
        QTest::newRow("past halfway: the next is active, the one left keeps its own") << 6 << 5.7 << 800.0 << 30 << false << 5 << 6;
        QTest::newRow("a swipe back has begun: the page above too") << 5 << 4.9 << 800.0 << 30 << false << 4 << 5;
        // The neighbour is cut off at the ends of the list: row 30 does not exist among 30 items,
        // and in the next row neither does row -1.
        QTest::newRow("the last page dragged on: no page below it") << 29 << 29.2 << 800.0 << 30 << false << 29 << 29;
        QTest::newRow("the first page dragged down: nothing above it") << 0 << -0.2 << 800.0 << 30 << false << 0 << 0;
        // At 5.3 pages the screen shows pages 5 and 6, neither of which is the active page 20.
        // Following the scroll position here would start players on pages that are only being
        // passed.
        QTest::newRow("a jump on its way: the active page alone") << 20 << 5.3 << 800.0 << 30 << false << 20 << 20;
        // With a height of 0 the scroll position cannot be turned into a page, so the active index
        // has to be enough.
        QTest::newRow("no page height yet: the active page alone") << 3 << 3.0 << 0.0 << 30 << false << 3 << 3;
        QTest::newRow("no active page yet: the first page") << -1 << 0.0 << 800.0 << 30 << false << 0 << 0;
        QTest::newRow("at rest, its video shows: the page after it too") << 5 << 5.0 << 800.0 << 30 << true << 5 << 6;
        QTest::newRow("a swipe on, its video shown: the two on screen") << 5 << 5.3 << 800.0 << 30 << true << 5 << 6;
        QTest::newRow("a swipe back, its video shown: the page above, not the one after")
            << 5 << 4.9 << 800.0 << 30 << true << 4 << 5;
        // 4.4 pages are 3520 px, so the screen covers 3520 to 4320: row 4 up to 4000 and row 5
        // from there. Row 5 is included because it is still on screen, not as the page after the
        // active one.
        QTest::newRow("past halfway back: the page reached and the one left") << 4 << 4.4 << 800.0 << 30 << true << 4 << 5;
        QTest::newRow("the last page's video shows: no page after it") << 29 << 29.0 << 800.0 << 30 << true << 29 << 29;
        QTest::newRow("a jump on its way, the video shown: the active page alone") << 20 << 5.3 << 800.0 << 30 << true << 20 << 20;
        QTest::newRow("no page height yet, the video shown: the active page alone") << 3 << 3.0 << 0.0 << 30 << true << 3 << 3;
    }

    void playerRowsFollowTheSwipe()
    {
        QFETCH(int, activeIndex);
        QFETCH(double, pages);
        QFETCH(double, pageHeight);
        QFETCH(int, count);
        QFETCH(bool, shows);
        QFETCH(int, first);
        QFETCH(int, last);
        // The table gives the position in pages, while playerRows takes pixels, hence the
        // multiplication.
        const ShortsPaging::PlayerRows rows = ShortsPaging::playerRows(activeIndex, pages * pageHeight, pageHeight, count, shows);
        QCOMPARE(rows.first, first);
        QCOMPARE(rows.last, last);
    }

    // While the active page moves, no row keeps its player: the page left lets go of its own, and
    // the page reached holds one as the active page, whatever its row.
    void keptPlayerRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");

        // Rows 5..5 and 6..6 intersect to the larger first and the smaller last, 6..5. A range
        // whose first is greater than its last is empty.
        QTest::newRow("one page on: none") << 5 << 6 << 6 << 5;
        QTest::newRow("one page back: none") << 6 << 5 << 6 << 5;
        QTest::newRow("a jump: none") << 5 << 20 << 20 << 5;
        QTest::newRow("the first page becomes active: it keeps its player") << -1 << 0 << 0 << 0;
        QTest::newRow("from the first page to the second: none") << 0 << 1 << 1 << 0;
        QTest::newRow("the same page: it keeps its player") << 5 << 5 << 5 << 5;
    }

    void keptPlayerRows()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, first);
        QFETCH(int, last);
        const ShortsPaging::PlayerRows kept = ShortsPaging::playerRows(from).intersected(ShortsPaging::playerRows(to));
        QCOMPARE(kept.first, first);
        QCOMPARE(kept.last, last);
        // Both neighbours of the range must be outside it. For the empty range 6..5 these are rows
        // 5 and 6, the page left and the page reached; for 0..0 they are -1 and 1.
        for (const int row : {kept.first - 1, kept.last + 1})
            QVERIFY(!kept.contains(row));
    }

    // The limits are 250 ms for a hold, reached while still pressed, and 10 px of movement, which
    // still counts as still.
    void pressKinds_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<double>("movedPx");
        QTest::addColumn<bool>("released");
        QTest::addColumn<int>("kind");

        QTest::newRow("a quick press and release is a tap") << qint64(80) << 2.0 << true << int(Press::Tap);
        QTest::newRow("a short press still down is undecided") << qint64(100) << 0.0 << false << int(Press::Undecided);
        QTest::newRow("just short of the hold time is a tap") << qint64(249) << 0.0 << true << int(Press::Tap);
        QTest::newRow("the hold time reached is a hold") << qint64(250) << 0.0 << false << int(Press::Hold);
        QTest::newRow("a long still press is a hold") << qint64(2000) << 5.0 << false << int(Press::Hold);
        QTest::newRow("moving within the slop stays a tap") << qint64(80) << 10.0 << true << int(Press::Tap);
        QTest::newRow("moving past the slop is a drag") << qint64(80) << 10.5 << false << int(Press::Drag);
        // Distance is judged before time: 600 ms would be a hold, but 40 px of movement makes it a
        // drag.
        QTest::newRow("a long press that moves is a drag") << qint64(600) << 40.0 << false << int(Press::Drag);
    }

    void pressKinds()
    {
        QFETCH(qint64, heldMs);
        QFETCH(double, movedPx);
        QFETCH(bool, released);
        QFETCH(int, kind);
        // The kind is compared as int because the column was declared as int, and QFETCH needs the
        // type given to addColumn.
        QCOMPARE(int(ShortGestures::classify(heldMs, movedPx, released)), kind);
    }

    void doubleTaps_data()
    {
        QTest::addColumn<qint64>("sinceMs");
        QTest::addColumn<bool>("isDouble");

        // -1 stands for no earlier tap. It has to be ruled out on its own, since it would pass a
        // plain check for at most 300 ms.
        QTest::newRow("no tap before") << qint64(-1) << false;
        QTest::newRow("at once") << qint64(0) << true;
        QTest::newRow("at the end of the window") << qint64(300) << true;
        QTest::newRow("after the window") << qint64(301) << false;
    }

    void doubleTaps()
    {
        QFETCH(qint64, sinceMs);
        QFETCH(bool, isDouble);
        QCOMPARE(ShortGestures::isDoubleTap(sinceMs), isDouble);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// class is complete.
QUILLMERE_TEST_GUILESS_MAIN(ShortsDecisionsTest)
#include "tst_shorts_decisions.moc"
