pragma ComponentBehavior: Bound
import QtQuick

// Stands in for the root view until the shell's gates and tabs exist.
Rectangle {
    id: root

    // Dark colours when true, light ones otherwise.
    property bool dark: false

    color: root.dark ? "#0E1116" : "#F5F6F8"

    Text {
        anchors.centerIn: parent
        text: "Quillmere"
        textFormat: Text.PlainText
        font.pixelSize: 34
        font.weight: Font.Bold
        color: root.dark ? "#F5F6F8" : "#0E1116"
    }
}
