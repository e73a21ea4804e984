pragma Singleton
import QtQuick

// The modal layers (sheets, dialogs) open at the moment, oldest first. Qt Quick hands a press that
// an item above has taken on to the pointer handlers of the items beneath it (a tap handler there
// would act on a tap meant for the sheet), so a layer alone cannot keep them from reacting: what
// lies beneath the top layer is disabled while it is open.
//
//     onAboutToShow: layer = ModalLayers.enter()
//     onClosed: { ModalLayers.leave(layer); layer = 0 }
//     content.enabled: ModalLayers.top === layer      beneath.enabled: ModalLayers.depth === 0
//
// An urgent layer (the SOS countdown, a received alert) lies above every other whenever it opens:
// a menu closes as one opens, and a player beneath one pauses (`urgentShown`).
QtObject {
    // The tokens of the open layers, oldest first.
    property var open: []
    // The tokens of the open urgent layers, among `open`.
    property var urgent: []
    // The last token handed out.
    property int issued: 0

    readonly property int depth: open.length
    // The token of the layer on top; 0 when none is open.
    readonly property int top: open.length > 0 ? open[open.length - 1] : 0
    // An urgent layer is open: nothing beneath it is in sight.
    readonly property bool urgentShown: urgent.length > 0

    // A layer opens above all others; returns its token.
    function enter(): int {
        issued += 1;
        open = open.concat([issued]);
        return issued;
    }

    // An urgent layer opens above all others; returns its token, which leave() takes as well.
    function enterUrgent(): int {
        const token = enter();
        urgent = urgent.concat([token]);
        return token;
    }

    // The layer with this token closed (0 and unknown tokens change nothing).
    function leave(token: int) {
        open = open.filter(t => t !== token);
        urgent = urgent.filter(t => t !== token);
    }
}
