pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quillmere.Design

// The softly lit background of the main screens, placed as their rearmost layer and filling the
// whole window: the screen background under two glows of the palette's brand colours, one from the
// top-leading corner and one near the bottom-trailing corner.
Item {
    id: root

    readonly property real longerSide: Math.max(width, height)

    component Glow: Shape {
        id: glow

        required property color tint
        required property real tintOpacity
        required property real centreX
        required property real centreY
        required property real reach

        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.centreX
                centerY: glow.centreY
                centerRadius: glow.reach
                focalX: glow.centreX
                focalY: glow.centreY
                focalRadius: 0

                GradientStop {
                    position: 0
                    color: Qt.rgba(glow.tint.r, glow.tint.g, glow.tint.b, glow.tintOpacity)
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(glow.tint.r, glow.tint.g, glow.tint.b, 0)
                }
            }

            startX: 0
            startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppColor.background
    }

    Glow {
        tint: AppColor.brandGradientStart
        tintOpacity: 0.22
        centreX: 0
        centreY: 0
        reach: 0.75 * root.longerSide
    }

    Glow {
        tint: AppColor.brandGradientEnd
        tintOpacity: 0.12
        centreX: 0.95 * root.width
        centreY: 0.92 * root.height
        reach: 0.6 * root.longerSide
    }
}
