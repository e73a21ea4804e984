import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A popup of the app (a sheet, a dialog, an alert, a cover): a Popup whose whole area keeps the
// rider's taps from the screen beneath it (QMPopupPressBarrier). It looks and behaves as a Popup
// otherwise.
//
//     QMPopup { parent: Overlay.overlay; modal: true; background: Rectangle { ... }; contentItem: Column { ... } }
Popup {
    id: root

    // Held in a read-only property, so that a popup built on this one cannot leave it out.
    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }
}
