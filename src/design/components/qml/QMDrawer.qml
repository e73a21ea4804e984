import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A drawer of the app (a sheet that slides in from an edge): a Drawer whose whole area keeps the
// rider's taps from the screen beneath it (QMPopupPressBarrier), and which takes the keyboard when it
// opens, so that Escape closes it as a QMPopup does. It looks and behaves as a Drawer otherwise.
Drawer {
    id: root

    // Held in a read-only property, so that a popup built on this one cannot leave it out.
    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }

    focus: true
}
