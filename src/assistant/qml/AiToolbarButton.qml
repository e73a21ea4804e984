pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// An icon button of the chat screen: one symbol in a square of at least 32 points.
Item {
    id: root

    // The symbol's name ("paperplane.fill").
    required property string symbol
    // What the button does, for accessibility.
    required property string label
    property real symbolSize: QMFont.title3
    property color tint: AppColor.accent

    signal tapped()

    implicitWidth: 32
    implicitHeight: 32

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: if (root.enabled) root.tapped()

    QMSymbol {
        anchors.centerIn: parent
        name: root.symbol
        size: root.symbolSize
        weight: Font.Medium
        color: root.tint
    }

    TapHandler {
        enabled: root.enabled
        onTapped: root.tapped()
    }
}
