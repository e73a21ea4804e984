pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One message of a thread: the rider's own on the trailing side on the brand gradient, another
// rider's on the leading side, a position as its card; the time below. A long press asks for the
// message's one action.
Item {
    id: root

    required property string messageId
    required property string text
    required property bool mine
    required property string timeText
    required property bool hasLocation
    required property double latitude
    required property double longitude

    signal actionRequested(string messageId, bool mine)

    implicitHeight: column.implicitHeight

    Column {
        id: column

        readonly property real maxBodyWidth: root.width - 60

        anchors.right: root.mine ? parent.right : undefined
        anchors.left: root.mine ? undefined : parent.left
        spacing: 2

        Rectangle {
            id: body

            objectName: "bubble"
            visible: !root.hasLocation
            anchors.right: root.mine ? parent.right : undefined
            width: Math.min(bodyText.implicitWidth, column.maxBodyWidth - 28) + 28
            height: bodyText.implicitHeight + 18
            radius: QMRadius.l
            color: root.mine ? "transparent" : AppColor.glassFill
            gradient: root.mine ? brand : null

            BrandGradient {
                id: brand
            }

            Text {
                id: bodyText

                x: 14
                y: 9
                width: Math.min(implicitWidth, column.maxBodyWidth - 28)
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.body
                color: root.mine ? AppColor.onBrand : AppColor.textPrimary
            }
        }

        SharedLocationCard {
            visible: root.hasLocation
            anchors.right: root.mine ? parent.right : undefined
            latitude: root.latitude
            longitude: root.longitude
        }

        Text {
            anchors.right: root.mine ? parent.right : undefined
            leftPadding: 6
            rightPadding: 6
            text: root.timeText
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption2
            color: AppColor.textSecondary
        }
    }

    TapHandler {
        onLongPressed: root.actionRequested(root.messageId, root.mine)
    }
}
