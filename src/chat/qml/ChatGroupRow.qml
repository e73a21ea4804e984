pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// One group of the rider in the chat list: its name, the time of its latest activity, a preview of
// the newest message (the member count while nobody wrote) and the accent dot while another
// member's message waits. The whole row, gaps included, opens the group.
Item {
    id: root

    required property string groupId
    required property string name
    required property string preview
    required property string timeText
    required property bool unread

    signal opened(string groupId)

    implicitHeight: Math.max(picture.height, texts.implicitHeight) + 2 * 10 + 0.5

    Accessible.role: Accessible.ListItem
    Accessible.name: root.name
    Accessible.onPressAction: root.opened(root.groupId)

    GroupSymbol {
        id: picture

        x: QMSpacing.l
        y: (root.height - 0.5 - height) / 2
    }

    Column {
        id: texts

        anchors.left: picture.right
        anchors.leftMargin: QMSpacing.m
        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.l
        y: (root.height - 0.5 - implicitHeight) / 2
        spacing: 2

        Item {
            width: parent.width
            height: nameLabel.implicitHeight

            Text {
                id: nameLabel

                width: parent.width - timeLabel.implicitWidth - QMSpacing.s
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                id: timeLabel

                anchors.right: parent.right
                anchors.baseline: nameLabel.baseline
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
                color: AppColor.accent
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: 78
        width: root.width - x
        height: 0.5
        color: AppColor.separator
    }

    TapHandler {
        onTapped: root.opened(root.groupId)
    }
}
