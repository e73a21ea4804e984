import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Moderation
import Quillmere.FeedScreens
import Quillmere.Comments

// The comment sheet of the feed state's open item, from the bottom of its host: the title, the
// thread (replies indented, reported comments collapsed), and the composer. Tapping beside it closes
// it, except while a comment is being sent. Two heights: medium, and large once the sticker picker
// opens (the handle switches between them).
//
// (Without "pragma ComponentBehavior: Bound": its delegates and inline components reach this
// file's ids, which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The host screen (the feed tab's or a linked item's): its feed state holds the comments, and it
    // closes the sheet and opens authors.
    required property FeedItemActions screen
    // The sheet's state: made with the sheet unless one is given (the screen renderer gives one).
    property CommentsSheet sheet: CommentsSheet {
        feed: root.screen.feed
    }

    // The host keeps this view while the sheet is closed: each opening starts the composer over.
    Connections {
        target: root.screen

        function onShowsCommentsChanged() {
            if (root.screen.showsComments)
                root.sheet.reset();
        }
    }

    Connections {
        target: root.sheet

        function onAuthorTapped(uid: string) {
            root.screen.openCommentAuthor(uid);
        }

        function onReportChanged() {
            if (root.sheet.reportPending)
                reportDialog.open();
        }
    }

    QMScrim {
        anchors.fill: parent
        closesOnTap: !root.sheet.isSending
        onTapped: root.screen.closeComments()
    }

    // Escape closes the sheet as a tap beside it does, wherever the keyboard is (a shortcut, which a
    // sheet or dialog opened over this one keeps to itself).
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible && root.screen.showsComments && !root.sheet.isSending
        onActivated: root.screen.closeComments()
    }

    Item {
        id: panel

        objectName: "commentsPanel"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.round(parent.height * (root.sheet.large ? 0.92 : 0.6))

        QMGlassSheet {
            anchors.fill: parent
        }

        Rectangle {
            objectName: "handle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: QMSpacing.xs
            width: 36
            height: 5
            radius: 2.5
            color: AppColor.separator

            TapHandler {
                margin: 12
                onTapped: root.sheet.large = !root.sheet.large
            }
        }

        Text {
            id: title

            anchors.horizontalCenter: parent.horizontalCenter
            y: 18
            text: Texts.localizedString("Kommentare")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Item {
            id: content

            anchors.top: title.bottom
            anchors.topMargin: 10
            anchors.bottom: composer.top
            width: parent.width

            QMActivityIndicator {
                objectName: "loading"
                anchors.centerIn: parent
                visible: root.sheet.loading
                color: AppColor.accent
            }

            Text {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !root.sheet.loading && list.count === 0
                text: Texts.localizedString("Noch keine Kommentare. Sei der/die Erste!")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            ListView {
                id: list

                objectName: "commentList"
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                visible: !root.sheet.loading && count > 0
                clip: true
                spacing: 14
                model: root.sheet.comments
                ScrollBar.vertical: ScrollBar {}

                delegate: Item {
                    id: entry

                    required property string commentId
                    required property string authorUid
                    required property string authorUsername
                    required property string authorAvatarUrl
                    required property bool authorIsVerified
                    required property string text
                    required property string stickerId
                    required property string stickerTitle
                    required property bool isReply
                    required property string contentKey
                    required property bool canReport
                    required property bool canDelete

                    width: list.width
                    height: wrapper.height

                    ReportedContent {
                        id: wrapper

                        x: 16 + (entry.isReply ? 44 : 0)
                        width: entry.width - 32 - (entry.isReply ? 44 : 0)
                        key: entry.contentKey
                        content: Component {
                            CommentRow {
                                sheet: root.sheet
                                commentId: entry.commentId
                                authorUid: entry.authorUid
                                authorUsername: entry.authorUsername
                                authorAvatarUrl: entry.authorAvatarUrl
                                authorIsVerified: entry.authorIsVerified
                                text: entry.text
                                stickerId: entry.stickerId
                                stickerTitle: entry.stickerTitle
                                canReport: entry.canReport
                                canDelete: entry.canDelete
                            }
                        }
                    }
                }
            }
        }

        // The thread scrolls behind the composer: a cut comment must not read as part of it.
        QMDivider {
            objectName: "composerEdge"
            anchors.bottom: composer.top
            width: parent.width
            visible: list.visible && list.contentHeight > list.height
        }

        CommentComposer {
            id: composer

            anchors.bottom: parent.bottom
            width: parent.width
            sheet: root.sheet
        }
    }

    ConfirmationSheet {
        id: reportDialog

        objectName: "reportDialog"
        sheet: ({ title: Texts.localizedString("feed_report_comment_title"),
                  message: Texts.localizedString("feed_report_comment_message"),
                  confirm: Texts.localizedString("feed_report_action"),
                  destructive: true })
        onConfirmed: root.sheet.confirmReport()
        // After the confirming button, whose handler runs once the sheet has closed.
        onClosed: Qt.callLater(root.sheet.cancelReport)
    }
}
