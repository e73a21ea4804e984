pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The hairline between the rows of a group, starting `inset` points from the leading edge.
Item {
    id: root

    // Empty space before the line on the leading side, in points.
    property real inset: 0

    implicitWidth: 320
    implicitHeight: 0.5

    Rectangle {
        x: root.inset
        width: Math.max(0, root.width - root.inset)
        height: root.height
        color: AppColor.separator
    }
}
