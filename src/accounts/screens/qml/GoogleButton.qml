pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// "Continue with Google": Google's own look, the same in light and dark appearance: a white
// rounded field with a hairline outline, the blue "G" and the black label.
Item {
    id: root

    // The button takes taps.
    property bool isEnabled: true

    signal action()

    implicitWidth: 320
    implicitHeight: Math.max(50, row.implicitHeight)
    opacity: tap.pressed ? 0.7 : 1

    Accessible.role: Accessible.Button
    Accessible.name: title.text
    Accessible.onPressAction: if (root.isEnabled) root.action()

    Rectangle {
        anchors.fill: parent
        radius: QMRadius.m
        antialiasing: true
        color: "white"
        border.width: 1
        border.color: AppColor.separator
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 10

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.localizedString("G")
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            // The platform's standard blue, which Google's mark asks for in both appearances.
            color: "#007AFF"
        }

        Text {
            id: title

            anchors.verticalCenter: parent.verticalCenter
            text: Texts.localizedString("Mit Google fortfahren")
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "black"
        }
    }

    TapHandler {
        id: tap

        enabled: root.isEnabled
        onTapped: root.action()
    }
}
