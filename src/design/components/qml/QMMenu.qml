import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A menu of the app: a Menu whose whole area keeps the rider's taps from the screen beneath it
// (QMPopupPressBarrier), and which closes when an urgent layer (the SOS countdown, a received
// alert) opens above it: a menu drawn over the countdown's words would hide them. It looks and
// behaves as a Menu otherwise.
Menu {
    id: root

    // Held in a read-only property, so that a popup built on this one cannot leave it out.
    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }

    readonly property Connections urgentLayers: Connections {
        target: ModalLayers

        function onUrgentShownChanged() {
            if (ModalLayers.urgentShown)
                root.close();
        }
    }
}
