import QtQuick

// The dimmed screen around a sheet or a dialog that lies over a screen (not in a Popup). It takes
// every tap that lands on it, so that the control beneath never acts on a tap meant to close the
// sheet: a plain TapHandler only watches a press and lets the handlers beneath take it as well,
// while this one grabs it, as QMPressBarrier does. A tap reports `tapped` while `closesOnTap` is
// set; otherwise (a comment being sent, say) it is swallowed.
//
//     QMScrim { anchors.fill: parent; closesOnTap: !sheet.isSending; onTapped: screen.closeComments() }
Rectangle {
    id: root

    // A tap asks the sheet to close; false keeps the sheet open, and the tap still goes nowhere else.
    property bool closesOnTap: true

    signal tapped()

    objectName: "scrim"
    color: Qt.rgba(0, 0, 0, 0.3)

    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onTapped: if (root.closesOnTap) root.tapped()
    }
}
