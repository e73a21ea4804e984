import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// One text or image post of the feed: the moderation notice its author sees, the author row with
// the follow button and the item menu, the picture, the text with the card of its first link, and
// the like, comment and share buttons. It keeps no state: every action goes to the feed screen's
// state, whose rows redraw the card. Texts riders wrote are shown as plain text.
//
// (Without "pragma ComponentBehavior: Bound": the card is built inside the report wrapper's loader,
// where Qt 6.4 refuses to build the card's own bound components.)
Item {
    id: root

    // The showing screen's state (the feed tab's or a linked item's).
    required property FeedItemActions screen
    // The row of the post (FeedItemListModel's roles).
    property string key
    property string authorUid
    property string authorUsername
    property string authorAvatarUrl
    property bool authorIsVerified: false
    property bool isImage: false
    property string text
    property string imageUrl
    property int likeCount: 0
    property int commentCount: 0
    property bool isHiddenByModerator: false
    property bool liked: false
    property bool isOwn: false
    property bool canDelete: false
    property bool followingAuthor: false
    property string linkUrl

    // The author's name or picture was tapped.
    signal authorTapped(string uid)

    implicitWidth: 358
    implicitHeight: column.implicitHeight + 2 * 14

    QMGlassModifier {
        anchors.fill: parent
        radius: QMRadius.l
    }

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 2 * 14
        spacing: 10

        Row {
            objectName: "moderationNotice"
            visible: root.isHiddenByModerator && root.isOwn
            width: parent.width
            spacing: QMSpacing.xs

            QMSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "eye.slash.fill"
                size: QMFont.caption
                color: AppColor.paletteAccent
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - QMFont.caption - parent.spacing
                // Post card: notice on the rider's own post that a moderator hid from others
                text: Texts.localizedString("Vom Moderator gesperrt – nur für dich sichtbar")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                font.weight: Font.DemiBold
                color: AppColor.paletteAccent
            }
        }

        Item {
            width: parent.width
            height: Math.max(author.implicitHeight, menu.implicitHeight)

            Row {
                id: author

                objectName: "authorButton"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                AuthorAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    avatarUrl: root.authorAvatarUrl
                    username: root.authorUsername
                    size: 38
                }

                UsernameLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, column.width - trailing.width - 8 - 38 - author.spacing)
                    username: root.authorUsername
                    isVerified: root.authorIsVerified
                    font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
                    color: AppColor.textPrimary
                    prefix: "@"
                    uid: root.authorUid
                    showHandle: true
                }

                Accessible.role: Accessible.Button
                Accessible.name: "@" + root.authorUsername
                Accessible.onPressAction: root.authorTapped(root.authorUid)

                TapHandler {
                    onTapped: root.authorTapped(root.authorUid)
                }
            }

            Row {
                id: trailing

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                FeedSlot {
                    anchors.verticalCenter: parent.verticalCenter
                    view: "followPill"
                    visible: filled && !root.isOwn
                    arguments: ({ following: root.followingAuthor, screen: root.screen, authorUid: root.authorUid })
                }

                ItemMenu {
                    id: menu

                    objectName: "itemMenuButton"
                    anchors.verticalCenter: parent.verticalCenter
                    isOwn: root.isOwn
                    canDelete: root.canDelete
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

        Rectangle {
            objectName: "picture"
            visible: root.isImage && root.imageUrl !== ""
            width: parent.width
            height: visible ? (image.phase === CachedAsyncImage.Success && image.implicitWidth > 0
                               ? Math.min(520, width * image.implicitHeight / image.implicitWidth) : 220) : 0
            radius: 14
            antialiasing: true
            color: AppColor.surface
            clip: true

            CachedAsyncImage {
                id: image

                anchors.fill: parent
                url: root.isImage ? root.imageUrl : ""
                fillMode: CachedAsyncImage.PreserveAspectFit
            }
        }

        Text {
            objectName: "postText"
            visible: root.text !== ""
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: root.isImage ? QMFont.body : QMFont.title3
            font.weight: root.isImage ? Font.Normal : Font.Medium
            color: AppColor.textPrimary
        }

        Loader {
            width: parent.width
            active: root.text !== "" && root.linkUrl !== ""
            visible: active

            sourceComponent: LinkPreviewCard {
                url: root.linkUrl
            }
        }

        Row {
            objectName: "actions"
            spacing: 22

            ActionButton {
                objectName: "likeButton"
                symbol: root.liked ? "heart.fill" : "heart"
                symbolColor: root.liked ? AppColor.heart : AppColor.textPrimary
                count: root.likeCount
                label: Texts.featureText("Gefällt mir", "Like")
                onTapped: root.screen.toggleLike(root.key)
            }

            ActionButton {
                objectName: "commentButton"
                symbol: "bubble.right"
                count: root.commentCount
                label: Texts.featureText("Kommentare", "Comments")
                onTapped: root.screen.openComments(root.key)
            }

            ActionButton {
                objectName: "shareButton"
                symbol: "square.and.arrow.up"
                count: -1
                label: Texts.featureText("Teilen", "Share")
                onTapped: root.screen.share(root.key)
            }
        }
    }

    // A symbol with its count (none for a negative count).
    component ActionButton: Row {
        id: button

        property string symbol
        property color symbolColor: AppColor.textPrimary
        property int count: 0
        property string label

        signal tapped()

        spacing: 6
        height: 28

        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.tapped()

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: QMFont.title3
            color: button.symbolColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.count >= 0
            text: String(button.count)
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        TapHandler {
            onTapped: button.tapped()
        }
    }
}
