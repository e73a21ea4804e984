import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A popup of the app (a sheet, a dialog, an alert, a cover): a Popup whose whole area keeps the
// rider's taps from the screen beneath it (QMPopupPressBarrier). A modal one dims what lies behind it
// as the scrim beside a sheet does (QMScrim): the style's own shade is so faint that a light dialog
// seems to lie on the page. It takes the keyboard when it opens, so that Escape closes it (as its
// Cancel or a tap beside it does) even when nothing in it has been tapped yet; one that must not
// close so says with its closePolicy. A question before an act that cannot be taken back closes when
// an urgent layer opens above it (`closesUnderUrgentLayer`). It looks and behaves as a Popup otherwise.
//
//     QMPopup { parent: Overlay.overlay; modal: true; background: Rectangle { ... }; contentItem: Column { ... } }
Popup {
    id: root

    // A question before an act that is done at once and cannot be taken back (a sign-out, a
    // deletion, a ban, a report): it closes when the SOS countdown or a received alert opens above
    // it, as a menu does, and the rider asks again. A frightened rider's taps on that layer's button
    // come up to a second apart, slower than any double tap the shield holds (TapShield), and the
    // last of them would land on the act. A sheet with what the rider typed or picked stays.
    property bool closesUnderUrgentLayer: false

    // Held in a read-only property, so that a popup built on this one cannot leave it out.
    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }

    readonly property Connections urgentLayers: Connections {
        target: ModalLayers
        enabled: root.closesUnderUrgentLayer

        function onUrgentShownChanged() {
            if (ModalLayers.urgentShown)
                root.close();
        }
    }

    focus: true

    Overlay.modal: Rectangle {
        objectName: "popupDim"
        color: Qt.rgba(0, 0, 0, 0.3)
    }
}
