import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A layer over the whole window that lies above everything else in it: the SOS countdown, a
// received alert, and what one of them must show in front of itself. The app's sheets, dialogs,
// menus and pickers are popups in the window's overlay, which Qt Quick draws above all content
// whatever an item's z, so this is one too, stacked above them by its `level`. While it is shown
// no tap or key reaches what lies beneath, menus close (ModalLayers.urgentShown), and what lies
// beneath keeps its state: an open sheet with its draft or picked file is there again once it goes.
// Only `shown` takes it away: neither Escape nor a tap beside its controls closes it. When it goes,
// the second tap of a double tap on its button does not reach what it uncovers, and the rider's
// further taps at that place reach no act that cannot be taken back (TapShield): a rider who taps
// the countdown's Cancel again and again does not sign out through the "Log out" row beneath it.
//
//     UrgentLayer { shown: model.showsCountdown; level: 3; Loader { anchors.fill: parent; ... } }
QMPopup {
    id: root

    // The layer is on screen while this holds.
    property bool shown: false
    // Its place among the urgent layers: a higher one lies above a lower one.
    property int level: 1
    // The keyboard is held here: false while another urgent layer lies above this one.
    property bool holdsKeyboard: true
    // The layer's content, which fills it.
    default property alias content: area.data

    // Its token among ModalLayers while open; 0 while closed.
    property int layerToken: 0

    function takeKeyboard() {
        if (root.opened && root.holdsKeyboard)
            area.forceActiveFocus();
    }

    // Whether `item` lies in this layer.
    function holds(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === area)
                return true;
        }
        return false;
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    // Far above the app's other popups, which all keep the default of 0.
    z: 1000 + root.level
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: null
    visible: root.shown

    onAboutToShow: {
        if (root.layerToken === 0)
            root.layerToken = ModalLayers.enterUrgent();
    }
    onOpened: root.takeKeyboard()
    onClosed: {
        ModalLayers.leave(root.layerToken);
        root.layerToken = 0;
    }
    onHoldsKeyboardChanged: root.takeKeyboard()
    onShownChanged: {
        if (!root.shown) {
            TapShield.holdNextTap();
            TapShield.startBurst();
        }
    }
    Component.onDestruction: ModalLayers.leave(root.layerToken)

    contentItem: FocusScope {
        id: area

        focus: true

        // A field or cover beneath that takes the keyboard by itself (a cover made or shown anew
        // does) would get the keys typed over this layer: the keyboard comes back at once.
        Window.onActiveFocusItemChanged: {
            const focused = Window.activeFocusItem;
            if (focused && root.opened && root.holdsKeyboard && !root.holds(focused))
                Qt.callLater(root.takeKeyboard);
        }
    }
}
