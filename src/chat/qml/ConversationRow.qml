pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One open chat or sent request in the chat list: the other rider's picture and live name, the
// time of the latest activity, the preview (semibold with the accent dot while unread) and a
// hairline. The whole row opens the chat.
Item {
    id: root

    required property string otherUid
    required property string username
    required property string avatarUrl
    required property bool verified
    required property string preview
    required property string timeText
    required property bool unread

    signal opened(string uid)

    implicitHeight: rowContent.implicitHeight + 20 + separator.height

    Accessible.role: Accessible.ListItem
    Accessible.name: root.username
    Accessible.onPressAction: root.opened(root.otherUid)

    Row {
        id: rowContent

        x: QMSpacing.l
        y: 10
        width: root.width - 2 * QMSpacing.l
        spacing: QMSpacing.m

        AuthorAvatar {
            anchors.verticalCenter: parent.verticalCenter
            avatarUrl: root.avatarUrl
            username: root.username
            size: 50
        }

        Column {
            width: rowContent.width - 50 - rowContent.spacing
            spacing: 2

            Item {
                width: parent.width
                height: Math.max(nameLabel.implicitHeight, timeLabel.implicitHeight)

                UsernameLabel {
                    id: nameLabel

                    width: Math.min(implicitWidth, parent.width - timeLabel.implicitWidth - QMSpacing.s)
                    username: root.username
                    isVerified: root.verified
                    uid: root.otherUid
                    font: Qt.font({ pixelSize: QMFont.headline, weight: Font.DemiBold })
                }

                Text {
                    id: timeLabel

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.timeText
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textSecondary
                }
            }

            Item {
                width: parent.width
                height: previewLabel.implicitHeight

                Text {
                    id: previewLabel

                    objectName: "preview"
                    width: parent.width - (root.unread ? 10 + QMSpacing.s : 0)
                    text: root.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: QMFont.subheadline
                    font.weight: root.unread ? Font.DemiBold : Font.Normal
                    color: root.unread ? AppColor.textPrimary : AppColor.textSecondary
                }

                Rectangle {
                    objectName: "unreadDot"
                    visible: root.unread
                    anchors.right: parent.right
                    y: 4
                    width: 10
                    height: 10
                    radius: 5
                    color: AppColor.paletteAccent
                }
            }
        }
    }

    Rectangle {
        id: separator

        anchors.bottom: parent.bottom
        x: 78
        width: root.width - x
        height: 0.5
        color: AppColor.separator
    }

    TapHandler {
        onTapped: root.opened(root.otherUid)
    }
}
