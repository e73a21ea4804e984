pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One group of the rider in the chat list: its name, the latest message and its time, with the
// accent dot while another member's message waits. The whole row opens the group.
Item {
    id: root

    required property string groupId
    required property string name
    required property string preview
    required property string timeText
    required property bool unread

    signal opened(string groupId)

    implicitHeight: 70 + 0.5

    Accessible.role: Accessible.ListItem
    Accessible.name: root.name
    Accessible.onPressAction: root.opened(root.groupId)

    Rectangle {
        id: picture

        x: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 50
        radius: 25
        gradient: BrandGradient {}

        QMSymbol {
            anchors.centerIn: parent
            name: "person.fill"
            size: QMFont.title3
            color: AppColor.onBrand
        }
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: QMSpacing.m
        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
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
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                id: timeLabel

                anchors.right: parent.right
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

                width: parent.width - (root.unread ? 10 + QMSpacing.s : 0)
                text: root.preview
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: QMFont.subheadline
                font.weight: root.unread ? Font.DemiBold : Font.Normal
                color: root.unread ? AppColor.textPrimary : AppColor.textSecondary
            }

            Rectangle {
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
