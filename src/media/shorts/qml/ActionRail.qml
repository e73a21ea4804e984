import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Media

// The column at the bottom right of a short's page: the author's picture, like, comments, share
// and the item menu. It changes nothing itself: each control hands its work to the feed screen's
// state, the share sheet or the author's profile. The like shows the pending choice at once; the
// counts are the stored ones.
Column {
    id: root

    // The showing screen's state (the feed tab's or a linked item's).
    required property FeedItemActions screen
    // The short's row (FeedItemListModel's roles).
    property string key
    property string itemId
    property string authorUid
    property string authorUsername
    property string authorAvatarUrl
    property int likeCount: 0
    property int commentCount: 0
    property bool isHiddenByModerator: false
    property bool liked: false
    property bool isOwn: false

    spacing: 14

    Item {
        objectName: "avatarButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 46
        height: 46

        Accessible.role: Accessible.Button
        Accessible.name: "@" + root.authorUsername
        Accessible.onPressAction: root.screen.openAuthor(root.authorUid)

        AuthorAvatar {
            anchors.fill: parent
            avatarUrl: root.authorAvatarUrl
            username: root.authorUsername
            size: 46
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1.5
            border.color: "white"
            antialiasing: true
        }

        TapHandler {
            onTapped: root.screen.openAuthor(root.authorUid)
        }
    }

    RailButton {
        objectName: "likeButton"
        anchors.horizontalCenter: parent.horizontalCenter
        systemImage: "heart.fill"
        tint: root.liked ? AppColor.heart : "white"
        count: root.likeCount
        label: Texts.featureText("Gefällt mir", "Like")
        onTapped: root.screen.toggleLike(root.key)
    }

    RailButton {
        objectName: "commentButton"
        anchors.horizontalCenter: parent.horizontalCenter
        systemImage: "bubble.right.fill"
        count: root.commentCount
        label: Texts.featureText("Kommentare", "Comments")
        onTapped: root.screen.openComments(root.key)
    }

    RailButton {
        objectName: "shareButton"
        anchors.horizontalCenter: parent.horizontalCenter
        systemImage: "arrowshape.turn.up.right.fill"
        label: Texts.featureText("Teilen", "Share")
        onTapped: ShortRail.share(root.screen.feed, root.authorUsername, root.itemId)
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 46
        height: 46

        RailIcon {
            anchors.centerIn: parent
            systemImage: "ellipsis"
        }

        ItemMenu {
            objectName: "itemMenuButton"
            anchors.fill: parent
            symbolColor: "transparent"
            opensAbove: true
            isOwn: root.isOwn
            canDelete: ShortRail.canDelete(root.screen.feed, root.authorUid)
            canModerate: false
            isModeratorHidden: root.isHiddenByModerator
            authorName: root.authorUsername
            onDeleteRequested: root.screen.deleteItem(root.key)
            onModerateRequested: root.screen.toggleModeratorHidden(root.key)
            onBlockRequested: root.screen.blockAuthor(root.authorUid)
            onReportRequested: root.screen.report(root.key)
            onMoreRequested: root.screen.setPreference(root.key, true)
            onLessRequested: root.screen.setPreference(root.key, false)
        }
    }
}
