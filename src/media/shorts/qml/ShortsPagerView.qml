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
//     FeedSlot { view: "pager"; arguments: ({ screen: feedScreenState }) }
Item {
    id: root

    // The feed screen's state: its `videos` are the pages, its `feed` the feed state.
    required property FeedScreenState screen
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
        // The page below is built ahead, so its video loads before it is reached.
        cacheBuffer: Math.max(0, height)
        reuseItems: false
        clip: true

        // The list may not have its size yet when the search's jump comes: it is made again then.
        property int pendingJump: -1

        function jumpTo(index) {
            list.pendingJump = list.height > 0 ? -1 : index;
            list.positionViewAtIndex(index, ListView.Center);
        }

        onContentYChanged: pagerState.setScroll(list.contentY - list.originY, list.height)
        onHeightChanged: {
            if (list.pendingJump >= 0 && list.height > 0)
                list.jumpTo(list.pendingJump);
            pagerState.setScroll(list.contentY - list.originY, list.height);
        }

        delegate: ShortPage {
            width: list.width
            height: list.height
            screen: root.screen
            isFeedActive: pagerState.isFeedActive
            activeId: pagerState.activeId
        }
    }
}
