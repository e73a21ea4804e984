pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// A short's still, blurred in place of the sharp one (which it hides), on renderers that can blur.
// ShortPage loads it by address only there, so the software renderer never imports the effects.
Item {
    id: root

    // The sharp still to blur.
    property Item still: null

    ShaderEffectSource {
        id: capture

        anchors.fill: parent
        sourceItem: root.still
        hideSource: true
        visible: false
    }

    FastBlur {
        anchors.fill: parent
        source: capture
        radius: 28
    }
}
