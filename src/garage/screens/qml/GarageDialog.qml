pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A centred question of the garage: a title, optional content (a text field), a message, the
// confirming button and the cancel button. Any way of closing it but the confirming button does nothing.
QMPopup {
    id: root

    required property string title
    required property string message
    required property string confirmTitle
    property bool destructive: false
    // Content between the title and the message.
    default property alias content: extra.data

    signal confirmed()

    parent: Overlay.overlay
    modal: true
    dim: true
    width: Math.min(parent ? parent.width - 2 * QMSpacing.xxl : 320, 340)
    x: parent ? (parent.width - width) / 2 : 0
    // From the implicit height: Qt 6.4 places a popup bound to its own `height` before that is known.
    y: parent ? (parent.height - implicitHeight) / 2 : 0
    padding: QMSpacing.l
    background: Rectangle {
        color: AppColor.card
        radius: QMRadius.l
    }

    contentItem: Column {
        spacing: QMSpacing.m

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Item {
            id: extra

            width: parent.width
            height: childrenRect.height
            visible: children.length > 0
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        QuillmereSecondaryButton {
            objectName: "confirm"
            width: parent.width
            title: root.confirmTitle
            isDestructive: root.destructive
            irrevocable: root.closesUnderUrgentLayer
            onAction: {
                root.confirmed();
                root.close();
            }
        }

        QuillmereSecondaryButton {
            objectName: "cancel"
            width: parent.width
            // A garage question: leaves without doing anything
            title: Texts.featureText("Abbrechen", "Cancel")
            onAction: root.close()
        }
    }
}
