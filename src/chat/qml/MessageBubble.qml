pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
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
            x: root.mine ? column.width - width : 0
            width: Math.min(bodyText.implicitWidth, column.maxBodyWidth - 28) + 28
            height: bodyText.implicitHeight + 18
            radius: QMRadius.l
            color: AppColor.glassFill

            Rectangle {
                anchors.fill: parent
                visible: root.mine
                radius: parent.radius
                gradient: BrandGradient {}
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

        LocationShareBubble {
            visible: root.hasLocation
            x: root.mine ? column.width - width : 0
            width: Math.min(implicitWidth, column.maxBodyWidth)
            lat: root.latitude
            lng: root.longitude
            label: Texts.featureText("In Karten öffnen", "Open in Maps")
        }

        Text {
            x: root.mine ? column.width - width : 0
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
