pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A chat request sent to the rider: who asks, when, the first message in quotes and the answers.
// A declined request offers only to accept it after all.
Item {
    id: root

    required property string conversationId
    required property string otherUid
    required property string username
    required property string avatarUrl
    required property bool verified
    required property string status
    required property string createdTimeText
    required property string lastMessageText

    signal opened(string uid)
    signal accepted(string conversationId)
    signal declined(string conversationId)

    readonly property bool isDeclined: root.status === "declined"

    implicitHeight: column.implicitHeight + 24

    Column {
        id: column

        x: QMSpacing.l
        y: 12
        width: root.width - 2 * QMSpacing.l
        spacing: 10

        Column {
            width: parent.width
            spacing: 10

            Accessible.role: Accessible.ListItem
            Accessible.name: root.username
            Accessible.onPressAction: root.opened(root.otherUid)

            Row {
                width: parent.width
                spacing: 10

                AuthorAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    avatarUrl: root.avatarUrl
                    username: root.username
                    size: 50
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 50 - createdLabel.implicitWidth - 2 * 10 - 6
                    spacing: 2

                    UsernameLabel {
                        width: Math.min(implicitWidth, parent.width)
                        username: root.username
                        isVerified: root.verified
                        prefix: "@"
                        uid: root.otherUid
                        showHandle: true
                        font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
                    }

                    Text {
                        width: parent.width
                        text: root.isDeclined ? Texts.localizedString("Abgelehnt – du kannst die Anfrage trotzdem annehmen.")
                                              : Texts.localizedString("möchte dir eine Nachricht schicken")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }
                }

                Text {
                    id: createdLabel

                    anchors.verticalCenter: parent.verticalCenter
                    text: root.createdTimeText
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }
            }

            Text {
                objectName: "quote"
                visible: root.lastMessageText !== ""
                width: parent.width
                text: Texts.localizedString("„%1“").arg(root.lastMessageText)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: QMFont.subheadline
                color: AppColor.textPrimary
            }

            TapHandler {
                onTapped: root.opened(root.otherUid)
            }
        }

        Row {
            width: parent.width
            spacing: 10

            QuillmereSecondaryButton {
                objectName: "declineButton"
                visible: !root.isDeclined
                width: (parent.width - 10) / 2
                title: "Ablehnen"
                isDestructive: true
                onAction: root.declined(root.conversationId)
            }

            QuillmerePrimaryButton {
                objectName: "acceptButton"
                width: root.isDeclined ? parent.width : (parent.width - 10) / 2
                title: "Annehmen"
                onAction: root.accepted(root.conversationId)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 0.5
        color: AppColor.separator
    }
}
