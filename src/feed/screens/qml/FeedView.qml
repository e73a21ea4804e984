import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// The feed tab: the short-video pager ("Für dich", "Gefolgt") or the post list ("Beiträge") under
// the feed header, with the search sheet, the comment and composer sheets, pushed chats and
// profiles, the upload banner and the toasts. Its state (FeedScreenState) decides everything; this
// file only draws it.
//
// (Without "pragma ComponentBehavior: Bound": the content components reach this file's ids, which
// Qt 6.4 refuses for bound components.)
//
//     FeedView { isActive: tabs.currentIndex === 0; onOpenOwnProfile: tabs.currentIndex = 5 }
Item {
    id: root

    // The feed tab is the shell's selected tab.
    property bool isActive: true
    // The screen's state, owned by the screen.
    readonly property FeedScreenState screen: FeedScreenState {
        isActive: root.isActive
        onOwnProfileRequested: root.openOwnProfile()
    }
    readonly property bool onVideo: root.screen.tab === FeedTab.Shorts
    // The video tab is black in either appearance, so its loading, empty and error states are dark.
    readonly property QtObject contentTokens: root.onVideo ? DarkAppColor : AppColor
    // A pushed chat or profile, or the search, lies over the feed.
    readonly property bool covered: root.screen.chatUid !== "" || root.screen.openUid !== "" || searchSheet.active

    // The rider tapped their own name: the shell shows the own profile tab.
    signal openOwnProfile()

    // The feed tab tapped again: back to the feed from a pushed chat or profile.
    function popToRoot() {
        root.screen.chatUid = "";
        root.screen.openUid = "";
    }

    onVisibleChanged: root.visible ? root.screen.appear() : root.screen.disappear()
    Component.onCompleted: if (root.visible) root.screen.appear()

    // The feed itself. A pushed chat or profile and the search lie over it: it takes no tap and no
    // key while they do.
    Item {
        objectName: "feedBase"
        anchors.fill: parent
        enabled: !root.covered

        Rectangle {
            anchors.fill: parent
            visible: root.onVideo
            color: "black"
        }

        QMBackdrop {
            anchors.fill: parent
            visible: !root.onVideo
        }

        Loader {
            id: content

            objectName: "content"
            anchors.fill: parent
            anchors.topMargin: root.screen.content === FeedContent.Pager ? 0 : header.height
            sourceComponent: {
                switch (root.screen.content) {
                case FeedContent.Loading: return loading;
                case FeedContent.LoadError: return loadError;
                case FeedContent.PostsError: return loadError;
                case FeedContent.VideosError: return loadError;
                case FeedContent.FollowingError: return followingError;
                case FeedContent.PostsEmpty: return postsEmpty;
                case FeedContent.VideosEmpty: return videosEmpty;
                case FeedContent.PostList: return postList;
                case FeedContent.FollowingLoading: return spinner;
                case FeedContent.Pager: return pager;
                default: return null;
                }
            }
        }

        FeedHeader {
            id: header

            objectName: "header"
            width: root.width
            screen: root.screen
        }

        // The upload banner, just below the header; it takes no touches.
        Rectangle {
            id: uploadBanner

            objectName: "uploadBanner"
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + 8
            visible: root.screen.uploadBanner !== ""
            width: bannerText.implicitWidth + 2 * 18
            height: bannerText.implicitHeight + 2 * 10
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.75)

            Text {
                id: bannerText

                anchors.centerIn: parent
                text: root.screen.uploadBanner
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }

    // The comment sheet, a pushed chat and a pushed profile, while their parts of the app provide
    // them.
    FeedSlot {
        anchors.fill: parent
        view: "comments"
        visible: filled && root.screen.showsComments
        arguments: ({ screen: root.screen })
    }

    FeedSlotCover {
        objectName: "chatCover"
        anchors.fill: parent
        view: "chat"
        shown: root.screen.chatUid !== ""
        arguments: ({ otherUid: root.screen.chatUid })
        onCloseRequested: root.screen.chatUid = ""
    }

    FeedSlotCover {
        objectName: "profileCover"
        anchors.fill: parent
        view: "profile"
        shown: root.screen.openUid !== ""
        arguments: ({ uid: root.screen.openUid })
        onCloseRequested: root.screen.openUid = ""
    }

    // The search sheet over the dimmed feed; the dimmed part takes a tap and does nothing with it.
    Loader {
        id: searchSheet

        objectName: "searchSheet"
        anchors.fill: parent
        active: root.screen.showSearch && root.screen.search !== null

        sourceComponent: QMCover {
            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: 0.35
            }

            FeedSearchView {
                y: parent.height * 0.06
                width: parent.width
                height: parent.height * 0.94
                model: root.screen.search
            }
        }
    }

    // The composer, over whatever the rider sees of the feed tab: the tab bar's "+" asks for it
    // from a pushed profile or chat too.
    FeedSlot {
        id: composerSlot

        objectName: "composerSlot"
        anchors.fill: parent
        view: "composer"
        visible: filled && root.screen.showCreate
        arguments: ({ screen: root.screen, defaultCategory: root.screen.composerCategory })
        // Keys go to the composer (Escape is its Cancel), never to a field of the chat or profile
        // beneath it.
        onVisibleChanged: if (composerSlot.visible) (composerSlot.item || composerSlot).forceActiveFocus()
    }

    ToastModifier {
        anchors.fill: parent
        target: root.screen.feed
        property: "toast"
    }

    ToastModifier {
        anchors.fill: parent
        target: root.screen.feed
        property: "errorToast"
        isError: true
    }

    Component {
        id: loading

        ContentLoadingView {
            tokens: root.contentTokens
        }
    }

    Component {
        id: loadError

        ErrorStateView {
            message: root.screen.contentMessage
            canRetry: true
            tokens: root.contentTokens
            onRetry: root.screen.retryLoad()
        }
    }

    Component {
        id: followingError

        ErrorStateView {
            message: root.screen.contentMessage
            canRetry: true
            tokens: root.contentTokens
            onRetry: root.screen.retryFollowing()
        }
    }

    Component {
        id: postsEmpty

        EmptyStateView {
            message: root.screen.contentMessage
            systemImage: "text.bubble"
        }
    }

    Component {
        id: videosEmpty

        EmptyStateView {
            message: root.screen.contentMessage
            systemImage: "video"
            tokens: root.contentTokens
        }
    }

    Component {
        id: spinner

        Item {
            QMActivityIndicator {
                anchors.centerIn: parent
                color: AppColor.paletteAccent
            }
        }
    }

    Component {
        id: postList

        PostListView {
            screen: root.screen
            onAuthorTapped: uid => root.screen.openAuthor(uid)
        }
    }

    Component {
        id: pager

        // A short's own notices start below the header and the upload banner.
        FeedSlot {
            view: "pager"
            arguments: ({ screen: root.screen,
                          topInset: uploadBanner.visible ? uploadBanner.y + uploadBanner.height : header.height })
        }
    }
}
