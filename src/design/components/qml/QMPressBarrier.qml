import QtQuick

// Keeps the taps that land on it from the tap handlers of the items beneath. A sheet or a card over
// a backdrop lays it first, under its content: its controls still get their taps, while a tap on
// the sheet never reaches the backdrop's tap that closes it. Qt Quick hands a press on to the
// pointer handlers beneath even after an item above took it (a MouseArea or an empty TapHandler
// does not stop them); a press grabbed exclusively does. It grabs only what nothing above it has
// taken, and gives way to a control above that wants the press later (a drag, a flick).
//
//     Rectangle { color: AppColor.card; QMPressBarrier { anchors.fill: parent }; Column { ... } }
Item {
    objectName: "pressBarrier"

    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }
}
