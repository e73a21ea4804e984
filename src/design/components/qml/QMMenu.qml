import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A menu of the app: a Menu whose whole area keeps the rider's taps from the screen beneath it
// (QMPopupPressBarrier). It looks and behaves as a Menu otherwise.
Menu {
    id: root

    readonly property Item pressBarrier: QMPopupPressBarrier {
        popup: root
    }
}
