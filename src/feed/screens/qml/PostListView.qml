import QtQuick
import Quillmere.Design
import Quillmere.Moderation
import Quillmere.FeedScreens

// The scrolling column of post cards on the posts tab. Each card stands in the rider's report
// memory (a post the rider reported is collapsed until revealed). Near the end of the loaded posts
// the next page is asked for; pulling down from the top reloads; an item the search or a link put
// into focus is scrolled to the top; a new first post brings the list back to the top.
//
// (Without "pragma ComponentBehavior: Bound": the delegates reach this file's ids, which Qt 6.4
// refuses for bound components.)
ListView {
    id: root

    // The showing screen's state (the feed tab's or a linked item's); its `posts` are the rows.
    required property FeedItemActions screen
    // Extra room above the first card.
    property real topInset: 0
    // How far the list must be pulled down to reload.
    readonly property real refreshPull: 80
    // The pull has reloaded and the reload still runs.
    property bool refreshing: false
    // The first row's key when it last settled, to tell a new first post.
    property string firstKey: ""

    // An author's name or picture was tapped.
    signal authorTapped(string uid)

    model: root.screen.posts
    spacing: 12
    clip: true
    boundsBehavior: Flickable.DragOverBounds
    reuseItems: false

    function focusSearchedItem() {
        const id = root.screen.feed.searchFocusId;
        if (id === "")
            return;
        const row = root.screen.posts.indexOfId(id);
        if (row >= 0)
            root.positionViewAtIndex(row, ListView.Beginning);
        root.screen.feed.searchFocusId = "";
    }

    Component.onCompleted: {
        root.firstKey = root.screen.posts.firstKey;
        Qt.callLater(root.focusSearchedItem);
    }

    Connections {
        target: root.screen.feed

        function onSearchFocusIdChanged() {
            Qt.callLater(root.focusSearchedItem);
        }

        function onIsLoadingChanged() {
            if (!root.screen.feed.isLoading)
                root.refreshing = false;
        }
    }

    Connections {
        target: root.screen.posts

        function onFirstKeyChanged() {
            if (root.screen.posts.firstKey === root.firstKey)
                return;
            root.firstKey = root.screen.posts.firstKey;
            toTop.from = root.contentY;
            toTop.to = root.originY;
            toTop.restart();
        }
    }

    NumberAnimation {
        id: toTop

        target: root
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

    onDragEnded: {
        if (root.contentY < root.originY - root.refreshPull && !root.refreshing) {
            root.refreshing = true;
            root.screen.refresh();
        }
    }

    header: Item {
        width: root.width
        height: root.topInset + 4 + (root.refreshing ? 36 : 0)

        QMActivityIndicator {
            objectName: "refreshIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            visible: root.refreshing
            color: AppColor.paletteAccent
        }
    }

    footer: Item {
        width: root.width
        height: 16
    }

    delegate: Item {
        id: entry

        required property int index
        required property string key
        required property string authorUid
        required property string authorUsername
        required property string authorAvatarUrl
        required property bool authorIsVerified
        required property bool isImage
        required property string text
        required property string imageUrl
        required property int likeCount
        required property int commentCount
        required property bool isHiddenByModerator
        required property bool liked
        required property bool isOwn
        required property bool canDelete
        required property bool followingAuthor
        required property string linkUrl

        width: root.width
        height: wrapper.implicitHeight

        // Built when the entry is about to come on screen: near the end, the next page.
        Component.onCompleted: {
            if (entry.index >= root.count - 5)
                root.screen.loadMore();
        }

        ReportedContent {
            id: wrapper

            x: 16
            width: entry.width - 2 * 16
            key: entry.key
            content: Component {
                PostCard {
                    screen: root.screen
                    key: entry.key
                    authorUid: entry.authorUid
                    authorUsername: entry.authorUsername
                    authorAvatarUrl: entry.authorAvatarUrl
                    authorIsVerified: entry.authorIsVerified
                    isImage: entry.isImage
                    text: entry.text
                    imageUrl: entry.imageUrl
                    likeCount: entry.likeCount
                    commentCount: entry.commentCount
                    isHiddenByModerator: entry.isHiddenByModerator
                    liked: entry.liked
                    isOwn: entry.isOwn
                    canDelete: entry.canDelete
                    followingAuthor: entry.followingAuthor
                    linkUrl: entry.linkUrl
                    onAuthorTapped: uid => root.authorTapped(uid)
                }
            }
        }
    }
}
