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

    palette.window: AppColor.card
    // Per colour group: a colour set for all of them at once could overwrite the disabled one when
    // the tokens change. The Basic style writes an item in windowText, the Fusion style (the one
    // the app gets on Linux) in text: left alone, its default black sits on the dark card.
    palette.active.windowText: AppColor.textPrimary
    palette.inactive.windowText: AppColor.textPrimary
    palette.disabled.windowText: AppColor.textSecondary
    palette.active.text: AppColor.textPrimary
    palette.inactive.text: AppColor.textPrimary
    palette.disabled.text: AppColor.textSecondary
    // The pressed and the highlighted item: Basic draws it on midlight or light, Fusion on
    // highlight, in highlightedText.
    palette.midlight: AppColor.surfaceMuted
    palette.light: AppColor.surfaceMuted
    palette.highlight: AppColor.surfaceMuted
    palette.highlightedText: AppColor.textPrimary

    background: Rectangle {
        implicitWidth: 220
        radius: QMRadius.m
        color: AppColor.card
        border.width: 0.5
        border.color: AppColor.separator
    }
}
