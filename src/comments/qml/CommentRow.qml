import QtQuick
import Quillmere.Design
import Quillmere.Comments

// One comment or reply: the author's avatar and live name (both open the author), the text or the
// sticker, "Antworten", and the report button on other riders' comments and the delete button on
// the rider's own (and on every comment for the administrator).
//
// (Without "pragma ComponentBehavior: Bound": its delegates and inline components reach this
// file's ids, which Qt 6.4 refuses for bound components.)
Row {
    id: root

    required property CommentsSheet sheet
    required property string commentId
    required property string authorUid
    required property string authorUsername
    required property string authorAvatarUrl
    required property bool authorIsVerified
    required property string text
    required property string stickerId
    required property string stickerTitle
    required property bool canReport
    required property bool canDelete

    spacing: 10

    AuthorAvatar {
        objectName: "avatar"
        avatarUrl: root.authorAvatarUrl
        username: root.authorUsername
        size: 34

        TapHandler {
            onTapped: root.sheet.authorTapped(root.authorUid)
        }
    }

    Column {
        width: root.width - 34 - root.spacing - (root.canReport ? 30 + root.spacing : 0)
               - (root.canDelete ? 30 + root.spacing : 0)
        spacing: 3

        UsernameLabel {
            objectName: "name"
            username: root.authorUsername
            isVerified: root.authorIsVerified
            font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
            color: AppColor.textPrimary
            uid: root.authorUid

            TapHandler {
                onTapped: root.sheet.authorTapped(root.authorUid)
            }
        }

        Loader {
            width: parent.width
            sourceComponent: root.stickerId !== "" ? stickerCard : textBody
        }

        Text {
            objectName: "replyButton"
            text: Texts.featureText("Antworten", "Reply")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary

            Accessible.role: Accessible.Button
            Accessible.name: text

            TapHandler {
                onTapped: root.sheet.answer(root.commentId)
            }
        }
    }

    Item {
        objectName: "reportButton"
        visible: root.canReport
        width: 30
        height: 30

        QMSymbol {
            anchors.centerIn: parent
            name: "exclamationmark.bubble"
            size: 14
            color: AppColor.textSecondary
        }

        TapHandler {
            onTapped: root.sheet.askReport(root.commentId)
        }
    }

    Item {
        objectName: "deleteButton"
        visible: root.canDelete
        width: 30
        height: 30

        QMSymbol {
            anchors.centerIn: parent
            name: "trash"
            size: 15
            color: AppColor.textSecondary
        }

        TapHandler {
            onTapped: root.sheet.deleteComment(root.commentId)
        }
    }

    Component {
        id: textBody

        Text {
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
        }
    }

    Component {
        id: stickerCard

        CommentStickerCard {
            stickerId: root.stickerId
            title: root.stickerTitle
        }
    }
}
