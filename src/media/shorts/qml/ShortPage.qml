import QtQuick
import Quillmere.Design
import Quillmere.Moderation
import Quillmere.FeedScreens
import Quillmere.Media

// One page of the short-video pager: the short's looping video over its dimmed still (or the
// processing notice), the dark gradient at the bottom, the author and caption column at the bottom
// left and the action rail at the bottom right. A tap pauses or resumes, a double tap likes (never
// unlikes) with a heart, holding plays at double speed. A page the rider reported collapses. The
// page is dark in either appearance, so its accents take the dark colours.
//
// (Without "pragma ComponentBehavior: Bound": the content is built inside the report wrapper's
// loader, where Qt 6.4 refuses to build this file's bound components.)
Item {
    id: root

    // The showing screen's state (the feed tab's or a linked item's).
    required property FeedItemActions screen
    // The host is shown and uncovered.
    property bool isFeedActive: false
    // The pager's active page.
    property string activeId
    // The pager is on screen: the player plays only then.
    property bool pagerShown: true
    // How far from the page's top the host draws over it (the feed header): the page's notices
    // start below.
    property real topInset: 0
    // The page holds a player (the pager gives one to the page on screen, and makes the next one's
    // ready); without one it shows its short's still where the video would be.
    property bool holdsPlayer: true
    // The row of the short.
    required property int index
    // The row of the short (FeedItemListModel's roles).
    required property string key
    required property string itemId
    required property string authorUid
    required property string authorUsername
    required property string authorAvatarUrl
    required property bool authorIsVerified
    required property string text
    required property string thumbnailUrl
    required property string videoUrl
    required property string processingStatus
    required property int viewCount
    required property int likeCount
    required property int commentCount
    required property bool isHiddenByModerator
    required property bool liked
    required property bool isOwn
    required property bool followingAuthor

    // The rider left this short paused on a page that was not kept.
    property bool pausedBefore: false

    readonly property ShortPageState page: pageState
    // The page's player shows its video's picture (set by the page's content).
    property bool videoPictureShown: false
    readonly property bool isActive: root.activeId !== "" && root.activeId === root.itemId

    // The player should take its flag again (after the pause notice, while the page may still play).
    signal playerUpdateRequested()
    // The rider paused or resumed the short by a tap.
    signal pausedByTap(bool paused)

    clip: true

    Component.onCompleted: pageState.appear()

    ShortPageState {
        id: pageState

        feed: root.screen.feed
        liked: root.liked
        // A pager off screen (its tab hidden) is no more seen than a covered one.
        isFeedActive: root.isFeedActive && root.pagerShown
        isActive: root.isActive
        paused: root.pausedBefore
        onPausedByTap: paused => root.pausedByTap(paused)
        onLikeRequested: root.screen.toggleLike(root.key)
        onViewed: root.screen.feed.onVideoViewed(root.itemId)
        onWatched: root.screen.feed.recordWatchInterest(root.itemId)
    }

    ReportedContent {
        anchors.fill: parent
        key: root.key
        fullscreen: true
        // The page beyond the one on screen is built during the swipe before it: built at once, the
        // whole page held the main thread for 40-50 ms on a busy machine.
        asynchronous: true
        content: Component {
            Item {
                Rectangle {
                    anchors.fill: parent
                    color: "black"
                }

                CachedAsyncImage {
                    id: still

                    objectName: "backdrop"
                    anchors.fill: parent
                    visible: root.thumbnailUrl !== "" && phase === CachedAsyncImage.Success
                    url: root.thumbnailUrl
                    fillMode: CachedAsyncImage.PreserveAspectCrop
                    // Dimmed here, or by the blur that takes its place.
                    opacity: blur.active ? 1 : 0.4
                    clip: true
                }

                Loader {
                    id: blur

                    anchors.fill: parent
                    active: still.visible && GraphicsInfo.api !== GraphicsInfo.Software
                    opacity: 0.4
                    // Loaded by address, so that renderers without shaders never import the blur.
                    source: "BlurredStill.qml"
                    onLoaded: item.still = still
                }

                Loader {
                    objectName: "processing"
                    anchors.centerIn: parent
                    active: root.videoUrl !== "" && root.processingStatus === "processing"

                    sourceComponent: Column {
                        spacing: 12

                        QMActivityIndicator {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 28
                            height: 28
                            color: DarkAppColor.accent
                        }

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Texts.localizedString("feed_status_video_processing")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.subheadline
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }

                // The short's first picture where its video shows, until the video shows its own: a
                // page without a player (a player holds a decoder and its pictures) shows this one.
                CachedAsyncImage {
                    id: videoStill

                    objectName: "still"
                    anchors.fill: parent
                    visible: phase === CachedAsyncImage.Success && player.videoShown
                        && (player.item === null || player.item.loading)
                    url: root.thumbnailUrl
                    fillMode: CachedAsyncImage.PreserveAspectFit
                }

                Loader {
                    id: player

                    // The page has a video to show (not one still being processed).
                    readonly property bool videoShown: root.videoUrl !== "" && root.processingStatus !== "processing"

                    // Its player shows the video's picture.
                    readonly property bool pictureShown: player.item !== null && !player.item.loading
                        && player.item.errorText === ""

                    objectName: "player"
                    anchors.fill: parent
                    active: root.holdsPlayer && player.videoShown
                    onPictureShownChanged: root.videoPictureShown = player.pictureShown
                    Component.onDestruction: root.videoPictureShown = false

                    sourceComponent: ShortVideoPlayer {
                        id: video

                        url: root.videoUrl
                        isActive: pageState.playing
                        handlesHold: false
                        stillShown: videoStill.visible

                        Connections {
                            target: root

                            function onPlayerUpdateRequested() {
                                video.updatePlayback();
                            }
                        }
                    }
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 260
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                    }
                }

                PressGesture {
                    id: gesture

                    onTapped: pageState.tap()
                    onDoubleTapped: pageState.doubleTap()
                    onHoldBegan: if (player.item) player.item.holdBegan()
                    onHoldEnded: if (player.item) player.item.holdEnded()
                }

                MouseArea {
                    objectName: "gestures"
                    anchors.fill: parent
                    onPressed: mouse => gesture.press(Qt.point(mouse.x, mouse.y))
                    onPositionChanged: mouse => gesture.move(Qt.point(mouse.x, mouse.y))
                    onReleased: mouse => gesture.release(Qt.point(mouse.x, mouse.y))
                    onCanceled: gesture.cancel()
                }

                Rectangle {
                    objectName: "moderationBanner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(58, root.topInset + QMSpacing.s)
                    visible: bannerText.text !== ""
                    width: Math.min(parent.width - 2 * QMSpacing.m, bannerRow.implicitWidth + 2 * 12)
                    height: bannerRow.implicitHeight + 2 * 8
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.7)

                    Row {
                        id: bannerRow

                        anchors.centerIn: parent
                        spacing: 6

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "eye.slash.fill"
                            size: QMFont.caption
                            color: DarkAppColor.accent
                        }

                        Text {
                            id: bannerText

                            anchors.verticalCenter: parent.verticalCenter
                            text: ShortRail.hiddenNotice(root.screen.feed, root.authorUid, root.isHiddenByModerator)
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.caption
                            font.weight: Font.DemiBold
                            color: DarkAppColor.accent
                        }
                    }
                }

                Rectangle {
                    objectName: "pausedIndicator"
                    anchors.centerIn: parent
                    visible: pageState.paused
                    width: 72
                    height: 72
                    radius: 36
                    color: Qt.rgba(0, 0, 0, 0.45)

                    QMSymbol {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 3
                        name: "play.fill"
                        size: 34
                        color: "white"
                    }
                }

                QMSymbol {
                    objectName: "heart"
                    anchors.centerIn: parent
                    visible: pageState.heartBurst >= 1
                    name: "heart.fill"
                    size: 96
                    color: AppColor.heart
                    opacity: pageState.heartShown ? 1 : 0
                    scale: pageState.heartShown ? 1 : 0.6

                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    Behavior on scale { SpringAnimation { spring: 4; damping: 0.3 } }
                }

                Column {
                    objectName: "infoColumn"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 16
                    anchors.rightMargin: 84
                    anchors.bottomMargin: 24
                    spacing: 6

                    Row {
                        spacing: 10

                        UsernameLabel {
                            objectName: "authorName"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, root.width - 16 - 84 - (pill.visible ? pill.width + 10 : 0))
                            username: root.authorUsername
                            isVerified: root.authorIsVerified
                            font: Qt.font({ pixelSize: QMFont.headline, weight: Font.Bold })
                            color: "white"
                            prefix: "@"
                            uid: root.authorUid
                            showHandle: true

                            Accessible.role: Accessible.Button
                            Accessible.name: "@" + root.authorUsername
                            Accessible.onPressAction: root.screen.openAuthor(root.authorUid)

                            TapHandler {
                                onTapped: root.screen.openAuthor(root.authorUid)
                            }
                        }

                        FeedSlot {
                            id: pill

                            objectName: "followPill"
                            anchors.verticalCenter: parent.verticalCenter
                            view: "followPill"
                            visible: filled && !root.isOwn
                            arguments: ({ following: root.followingAuthor, screen: root.screen, authorUid: root.authorUid })
                        }
                    }

                    Text {
                        objectName: "caption"
                        width: parent.width
                        visible: root.text !== ""
                        text: root.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.subheadline
                        color: "white"
                    }

                    Row {
                        objectName: "viewCount"
                        visible: root.viewCount >= 1
                        spacing: 4
                        opacity: 0.7

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "eye"
                            size: QMFont.caption
                            color: "white"
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Texts.localizedCount("feed_view_count", root.viewCount).arg(root.viewCount)
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.caption
                            color: "white"
                        }
                    }
                }

                ActionRail {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 10
                    anchors.bottomMargin: 24
                    screen: root.screen
                    key: root.key
                    itemId: root.itemId
                    authorUid: root.authorUid
                    authorUsername: root.authorUsername
                    authorAvatarUrl: root.authorAvatarUrl
                    likeCount: root.likeCount
                    commentCount: root.commentCount
                    isHiddenByModerator: root.isHiddenByModerator
                    liked: root.liked
                    isOwn: root.isOwn
                }
            }
        }
    }
}
