pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A trim slider of the video editor, drawn on black in the palette's dark accent rather than the
// desktop style's own colours: a thin track, the part up to the handle in the accent, a white knob.
Slider {
    id: root

    implicitHeight: 32

    background: Item {
        x: root.leftPadding
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: root.availableWidth
        height: 4

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(AppColor.onMedia.r, AppColor.onMedia.g, AppColor.onMedia.b, 0.25)
        }

        Rectangle {
            width: root.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: DarkAppColor.accent
        }
    }

    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * (root.availableWidth - width)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: 24
        height: 24
        radius: width / 2
        antialiasing: true
        color: AppColor.onMedia
        scale: root.pressed ? 1.1 : 1
    }
}
