import QtQuick
import Quillmere.Shell
import Quillmere.FeedScreens

// The feed's views of one linked post or short video, on the shell's screen for a shared item: the
// post list or the short-video pager over that screen's own feed state, the comment sheet, and the
// profile of a tapped author (the rider's own as well).
//
// (Without "pragma ComponentBehavior: Bound": the content components reach this file's ids, which
// Qt 6.4 refuses for bound components.)
//
//     Loader { Component.onCompleted: setSource(destination.itemView, { destination: destination }) }
Item {
    id: root

    // The linked item's screen whose feed state is shown.
    required property ContentDestination destination
    readonly property LinkedItemScreen screen: LinkedItemScreen {
        destination: root.destination
    }

    Loader {
        objectName: "content"
        anchors.fill: parent
        // The author's profile lies over the item: it takes no tap and no key meanwhile.
        enabled: root.screen.openUid === ""
        sourceComponent: root.destination.isVideo ? pager : postList
    }

    FeedSlot {
        anchors.fill: parent
        view: "comments"
        visible: filled && root.screen.showsComments
        arguments: ({ screen: root.screen })
    }

    FeedSlotCover {
        objectName: "profileCover"
        anchors.fill: parent
        view: "profile"
        shown: root.screen.openUid !== ""
        arguments: ({ uid: root.screen.openUid })
        onCloseRequested: root.screen.openUid = ""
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

        FeedSlot {
            view: "pager"
            arguments: ({ screen: root.screen })
        }
    }
}
