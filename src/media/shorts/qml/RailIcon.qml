pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A symbol of the short page's action rail with its count below (no count when `count` is negative).
// Counts are plain digits: no separators, no abbreviation.
Column {
    id: root

    // The symbol's name.
    required property string systemImage
    property color tint: "white"
    // The number shown below; negative shows none.
    property int count: -1

    spacing: 2

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 46
        height: 46

        QMSymbol {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 1
            name: root.systemImage
            size: 28
            weight: Font.DemiBold
            color: Qt.rgba(0, 0, 0, 0.5)
        }

        QMSymbol {
            anchors.centerIn: parent
            name: root.systemImage
            size: 28
            weight: Font.DemiBold
            color: root.tint
            opacity: 0.92
        }
    }

    Text {
        objectName: "count"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.count >= 0
        text: String(root.count)
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        font.weight: Font.DemiBold
        color: "white"
    }
}
