pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The indeterminate activity indicator: eight spokes fading round a circle, turning while shown.
Item {
    id: root

    property color color: AppColor.accent

    implicitWidth: 20
    implicitHeight: 20

    Accessible.role: Accessible.Indicator

    Item {
        id: wheel

        anchors.fill: parent

        Repeater {
            model: 8

            Rectangle {
                required property int index

                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(2, wheel.width / 9)
                height: wheel.height * 0.28
                radius: width / 2
                color: root.color
                opacity: 1 - index / 9
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: -index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
