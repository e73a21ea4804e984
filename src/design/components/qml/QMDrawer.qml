import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A drawer of the app (a sheet that slides in from an edge): a Drawer whose whole area keeps the
// rider's taps from the screen beneath it (QMPopupPressBarrier). It looks and behaves as a Drawer
// otherwise.
Drawer {
    id: root

    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }
}
