import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Media

// The full-screen vertical pager of short videos, one page per item, each swipe one page on. Its
// state decides the single active page (the one nearest to the middle, so it changes halfway
// through a swipe), asks the feed for more near the end, jumps to an item the search focused and
// pauses every video when the pager stops being seen. Reported items collapse inside their page.
//
// (Without "pragma ComponentBehavior: Bound": the pages reach this file's ids from the list's
// delegates, which Qt 6.4 refuses for bound components.)
//
//     FeedSlot { view: "pager"; arguments: ({ screen: feedScreenState, topInset: header.height }) }
Item {
    id: root

    // The showing screen's state (the feed tab's or a linked item's): its `videos` are the pages,
    // its `feed` the feed state.
    required property FeedItemActions screen
    // How far from the top the host draws over the pages (the feed header): their notices start below.
    property real topInset: 0
    readonly property ShortsPagerState pager: pagerState

    Component.onCompleted: pagerState.appear()
    Component.onDestruction: pagerState.disappear()
    onVisibleChanged: root.visible ? pagerState.appear() : pagerState.disappear()

    ShortsPagerState {
        id: pagerState

        feed: root.screen.feed
        items: root.screen.videos
        isFeedActive: root.screen.feedActive
        sceneActive: Qt.application.state === Qt.ApplicationActive
        onScrollToIndexRequested: index => list.jumpTo(index)
    }

    ListView {
        id: list

        objectName: "pagerList"
        anchors.fill: parent
        model: root.screen.videos
        orientation: ListView.Vertical
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        currentIndex: -1
        // Half a page beyond either edge: the pages on either side of the one on screen are built,
        // so the still of the short a swipe reaches has loaded, and never more than three pages are.
        cacheBuffer: Math.max(0, Math.floor(height / 2))
        reuseItems: false
        clip: true

        // The search's jump waits here until it has landed. At a cold start it comes before the list
        // has its size or has laid out its pages, and a jump then lands on the first page; so it is
        // tried again at every change of size, count or content until the page is in place. Until
        // then the state hears of no scroll, which would make the first page active.
        property int pendingJump: -1
        // Positioning changes the content, which asks for the jump again: that inner call waits.
        property bool landing: false

        function jumpTo(index) {
            list.pendingJump = index;
            list.landJump();
        }

        function landJump() {
            const index = list.pendingJump;
            if (index < 0 || list.landing || list.height <= 0 || index >= list.count)
                return;
            list.landing = true;
            list.forceLayout();
            // Until the list knows how far its pages reach, a jump lands short of the page. Every
            // page is exactly as high as the list, so the page's place is known without it.
            const laidOut = list.contentHeight >= (index + 1) * list.height - 0.5;
            if (laidOut)
                list.contentY = list.originY + index * list.height;
            list.landing = false;
            if (!laidOut)
                return;
            // A page the list has not built yet is null: the jump is tried again once it is built.
            // (An explicit comparison: where the bindings are compiled to C++, `!page` let a null
            // page through.)
            const page = list.itemAtIndex(index);
            if (page === null)
                return;
            if (Math.abs(page.y - list.contentY) >= 0.5)
                return;
            list.pendingJump = -1;
            list.currentIndex = -1;
            pagerState.setScroll(list.contentY - list.originY, list.height);
        }

        // While rows change around the page on screen, it is the list's current item, which the
        // list keeps, with its player and its pause, when a new order moves its row far from the
        // screen; the jump that brings it back lets go of it. Only then, and only at rest: a current
        // item draws the list to it, which would cut a swipe short.
        function holdActive() {
            if (!list.moving && pagerState.activeIndex >= 0 && list.currentIndex !== pagerState.activeIndex)
                list.currentIndex = pagerState.activeIndex;
        }

        Connections {
            target: root.screen.videos

            function onRowsAboutToBeMoved() {
                list.holdActive();
            }

            function onRowsAboutToBeRemoved() {
                list.holdActive();
            }

            function onRowsAboutToBeInserted() {
                list.holdActive();
            }
        }

        function reportScroll() {
            if (list.pendingJump < 0)
                pagerState.setScroll(list.contentY - list.originY, list.height);
        }

        onContentYChanged: list.reportScroll()
        onHeightChanged: {
            list.landJump();
            list.reportScroll();
        }
        onCountChanged: list.landJump()
        onContentHeightChanged: list.landJump()
        // A rider who scrolls first has chosen another page.
        onMovementStarted: {
            list.pendingJump = -1;
            list.currentIndex = -1;
        }

        delegate: ShortPage {
            id: page

            width: list.width
            // Never 0 px: while the list has no size yet, pages of no height would all fit into it
            // and every one of them would be built at once.
            height: Math.max(list.height, 1)
            screen: root.screen
            isFeedActive: pagerState.isFeedActive
            activeId: pagerState.activeId
            pagerShown: pagerState.onScreen
            topInset: root.topInset
            holdsPlayer: page.isActive || (page.index >= pagerState.firstPlayerRow && page.index <= pagerState.lastPlayerRow)
            // Read once, as the page is built: from then on the page keeps its own.
            pausedBefore: pagerState.wasPaused(page.itemId)
            onPausedByTap: paused => pagerState.rememberPause(page.itemId, paused)
            onVideoPictureShownChanged: pagerState.reportVideoShown(page.itemId, page.videoPictureShown)
            // A page that goes while its video shows (the list let go of it) takes its report along.
            Component.onDestruction: if (pagerState) pagerState.reportVideoShown(page.itemId, false)

            Connections {
                target: pagerState

                function onPlayersUpdateRequested() {
                    page.playerUpdateRequested();
                }
            }
        }
    }
}
