pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// An invitation to a group in the chat list: the group's picture, name and invitation line, which
// open the group's chat (where the invitation can be answered too), and the two answers. The card
// keeps no state: each tap asks again, and the card goes when the list no longer holds the group.
Item {
    id: root

    required property string groupId
    required property string name

    signal opened(string groupId)
    signal accepted(string groupId)
    signal declined(string groupId)

    implicitHeight: column.implicitHeight + 2 * 12

    Column {
        id: column

        x: QMSpacing.l
        y: 12
        width: root.width - 2 * QMSpacing.l
        spacing: 10

        Item {
            objectName: "groupLink"
            width: parent.width
            height: Math.max(picture.height, texts.implicitHeight)

            Accessible.role: Accessible.Link
            Accessible.name: root.name
            Accessible.onPressAction: root.opened(root.groupId)

            GroupSymbol {
                id: picture

                anchors.verticalCenter: parent.verticalCenter
            }

            Column {
                id: texts

                anchors.left: picture.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: root.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                Text {
                    objectName: "inviteLine"
                    width: parent.width
                    text: Texts.localizedString("chat_group_invite_wants").arg(root.name)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }
            }

            TapHandler {
                onTapped: root.opened(root.groupId)
            }
        }

        Row {
            width: parent.width
            spacing: 10

            QuillmereSecondaryButton {
                objectName: "declineButton"
                width: (parent.width - 10) / 2
                title: "Ablehnen"
                isDestructive: true
                onAction: root.declined(root.groupId)
            }

            QuillmerePrimaryButton {
                objectName: "acceptButton"
                width: (parent.width - 10) / 2
                title: "Annehmen"
                onAction: root.accepted(root.groupId)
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
