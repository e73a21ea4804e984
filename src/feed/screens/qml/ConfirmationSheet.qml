pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// An action sheet that asks before a step that cannot be taken back: its title, a message, the
// confirming button and "Abbrechen". Closing it in any way but the confirming button does nothing;
// it takes the keys while open, so Escape closes it as a phone's back does. It closes beneath the
// SOS countdown or a received alert, whose button lies over its own.
QMPopup {
    id: root

    // {title, message, confirm, destructive} (ItemMenuEntries.confirmation).
    property var sheet: ({})

    // The confirming button was chosen.
    signal confirmed()

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closesUnderUrgentLayer: true
    width: parent ? parent.width : 390
    // Sized and placed from the implicit height: Qt 6.4 places a popup bound to its own `height`
    // while that is still being worked out, and leaves it a strip below the window's edge.
    height: parent ? Math.min(implicitHeight, parent.height) : implicitHeight
    x: 0
    y: parent ? parent.height - Math.min(implicitHeight, parent.height) : 0
    padding: QMSpacing.l
    background: Rectangle {
        color: AppColor.card
        radius: QMRadius.l
    }

    contentItem: Column {
        spacing: QMSpacing.m

        Text {
            objectName: "sheetTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.sheet.title || ""
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            // A sheet without a message has no blank line between its title and its buttons.
            visible: text !== ""
            text: root.sheet.message || ""
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        QuillmereSecondaryButton {
            objectName: "confirm"
            width: parent.width
            title: root.sheet.confirm || ""
            isDestructive: root.sheet.destructive === true
            irrevocable: true
            onAction: {
                root.close();
                root.confirmed();
            }
        }

        QuillmereSecondaryButton {
            objectName: "cancel"
            width: parent.width
            // Action sheet: leaves without doing anything
            title: "Abbrechen"
            onAction: root.close()
        }
    }
}
