pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects

// The frosted layer of a glass surface on renderers that can blur: the part of the surface's blur
// source that lies behind the surface, captured every frame, blurred and cut to the rounded shape.
// QMGlassModifier loads it only where it can work, so the software renderer never imports the
// shader effects.
Item {
    id: root

    // The glass surface this layer belongs to; its `blurSource` and `radius` are followed.
    property Item surface: null
    readonly property Item behind: surface ? surface.blurSource : null

    // Keeps the captured rectangle under the surface while either of them moves.
    function follow() {
        if (behind)
            capture.sourceRect = mapToItem(behind, 0, 0, width, height);
    }

    onWidthChanged: follow()
    onHeightChanged: follow()

    ShaderEffectSource {
        id: capture

        objectName: "capture"

        anchors.fill: parent
        sourceItem: root.behind
        live: true
        visible: false
    }

    FastBlur {
        id: blurred

        anchors.fill: parent
        source: capture
        radius: 40
        visible: false
    }

    Rectangle {
        id: shape

        anchors.fill: parent
        radius: root.surface ? root.surface.radius : 0
        antialiasing: true
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: shape
    }

    Connections {
        target: root.Window.window

        function onAfterAnimating() {
            root.follow();
        }
    }
}
