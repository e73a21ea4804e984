pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Fills a list area that has nothing to show: a symbol in a muted circle above the message,
// centred in all the space offered.
Item {
    id: root

    // The explanation, already in the rider's language, shown as given.
    required property string message
    // The symbol above the message; "tray" where a screen has none of its own.
    property string systemImage: "tray"
    // The colour tokens to draw with: DarkAppColor where the screen is dark whatever the appearance.
    property QtObject tokens: AppColor

    implicitWidth: stack.implicitWidth + 2 * 32
    implicitHeight: stack.implicitHeight + 2 * 32

    Column {
        id: stack

        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 2 * 32)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            antialiasing: true
            color: root.tokens.surfaceMuted

            QMSymbol {
                anchors.centerIn: parent
                name: root.systemImage
                size: 34
                weight: Font.Light
                color: root.tokens.textSecondary
            }
        }

        Text {
            objectName: "message"
            width: Math.min(implicitWidth, root.width - 2 * 32)
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: QMFont.subheadline
            color: root.tokens.textSecondary
        }
    }
}
