import QtQuick

// The pressed feedback of buttons: the label shrinks to `scale` while the finger is down and springs
// back when it lifts. Nothing else changes (no opacity, colour or haptics).
//
//     QMPressStyle { id: press; scale: 0.97; pressed: tap.pressed }
//     Item { id: label; scale: press.labelScale ... }
QtObject {
    id: root

    // Size factor of the label while pressed.
    property real scale: 1
    // True while the button's finger is down (and the button takes taps).
    property bool pressed: false

    // The factor to draw the label at now; the label scales about its centre.
    property real labelScale: root.pressed ? root.scale : 1

    // A spring of 0.28 s response and 0.62 damping fraction: stiffness (2π / 0.28)² ≈ 504 and
    // damping 4π · 0.62 / 0.28 ≈ 27.8, expressed per 16 ms step of the spring animation.
    Behavior on labelScale {
        SpringAnimation {
            spring: 8.06
            damping: 0.445
            epsilon: 0.0005
        }
    }
}
