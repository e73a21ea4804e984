import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A menu of the app: a Menu whose whole area keeps the rider's taps from the screen beneath it
// (QMPopupPressBarrier), and which closes when an urgent layer (the SOS countdown, a received
// alert) opens above it: a menu drawn over the countdown's words would hide them. It is drawn in
// the app's colours rather than the controls style's fixed light ones: a card in either
// appearance, its items in the primary text colour and a disabled item (a summary line) in the
// secondary one, which reads at 4.5:1 where a faded item would not. It behaves as a Menu otherwise.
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

    // The colours go to the menu and to each of its items whenever the tokens change: Qt 6.4 passes a
    // change of a popup's palette on to the items inside it only when the popup opens, so an open menu
    // would keep the old appearance's text on the new card. An item added later takes the menu's.
    readonly property Connections appearance: Connections {
        target: AppColor

        function onTokensChanged() {
            root.paint(root.palette);
            for (let index = 0; index < root.count; ++index) {
                const item = root.itemAt(index);
                if (item && item.palette)
                    root.paint(item.palette);
            }
        }
    }

    // Writes the app's colours into a palette of the menu or of one of its items.
    function paint(target) {
        target.window = AppColor.card;
        // Per colour group: a colour set for all of them at once would overwrite the disabled one.
        // The Basic style writes an item in windowText, the Fusion style (the one the app gets on
        // Linux) in text: left alone, its default black sits on the dark card.
        target.active.windowText = AppColor.textPrimary;
        target.inactive.windowText = AppColor.textPrimary;
        target.disabled.windowText = AppColor.textSecondary;
        target.active.text = AppColor.textPrimary;
        target.inactive.text = AppColor.textPrimary;
        target.disabled.text = AppColor.textSecondary;
        // The pressed and the highlighted item: Basic draws it on midlight or light, Fusion on
        // highlight, in highlightedText.
        target.midlight = AppColor.surfaceMuted;
        target.light = AppColor.surfaceMuted;
        target.highlight = AppColor.surfaceMuted;
        target.highlightedText = AppColor.textPrimary;
    }

    Component.onCompleted: root.paint(root.palette)

    background: Rectangle {
        implicitWidth: 220
        radius: QMRadius.m
        color: AppColor.card
        border.width: 0.5
        border.color: AppColor.separator
    }
}
