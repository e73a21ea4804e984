pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of the garage photo over the sharp one: clear above 30 % of the height, fully
// blurred below 68 %.
Item {
    id: root

    // The sharp photo to blur.
    property Item photo: null

    ShaderEffectSource {
        id: capture

        anchors.fill: parent
        sourceItem: root.photo
        visible: false
    }

    FastBlur {
        id: blurred

        anchors.fill: parent
        source: capture
        radius: 30
        visible: false
    }

    Rectangle {
        id: mask

        anchors.fill: parent
        visible: false

        gradient: Gradient {
            GradientStop { position: 0.3; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.6) }
            GradientStop { position: 0.68; color: "black" }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: mask
    }
}
