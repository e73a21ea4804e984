pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A thin progress bar of unknown duration: a runner crossing a pale track in `color`, moving only
// while the bar is visible.
//
//     QMLinearProgress { width: parent.width; visible: model.sending }
Item {
    id: root

    property color color: AppColor.accent

    implicitHeight: 4
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.2)
    }

    Rectangle {
        id: runner

        width: root.width / 3
        height: root.height
        radius: height / 2
        color: root.color

        NumberAnimation on x {
            from: -runner.width
            to: root.width
            duration: 1200
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
