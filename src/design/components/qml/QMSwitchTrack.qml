pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The track and knob of the app's switches, without a label or a handler of their own. On: the
// accent with its knob in the colour drawn on the accent. Off: the muted surface inside an outline,
// with a smaller knob, both in the control edge's grey, which reads at 3:1 and more against the
// background, the card and the muted surface, so an off switch never vanishes into a light card.
Rectangle {
    id: root

    // The position shown.
    property bool checked: false

    objectName: "switchTrack"
    implicitWidth: 51
    implicitHeight: 31
    radius: height / 2
    antialiasing: true
    color: root.checked ? AppColor.accent : AppColor.surfaceMuted
    border.width: root.checked ? 0 : 2
    border.color: AppColor.controlEdge

    Behavior on color {
        ColorAnimation { duration: 150 }
    }

    Rectangle {
        objectName: "switchKnob"

        readonly property real inset: root.checked ? 2 : 5

        x: root.checked ? root.width - width - inset : inset
        anchors.verticalCenter: parent.verticalCenter
        width: root.height - 2 * inset
        height: width
        radius: width / 2
        antialiasing: true
        color: root.checked ? AppColor.onAccent : AppColor.controlEdge

        Behavior on x {
            NumberAnimation { duration: 150 }
        }
    }
}
