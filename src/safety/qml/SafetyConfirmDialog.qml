pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A confirmation over the whole window: title, message, one action and "Cancel". Choosing either
// closes it; Escape (a phone's back) cancels it, while a tap beside it does nothing.
QMPopup {
    id: root

    // The question.
    required property string title
    // What happens when the rider confirms.
    required property string message
    // The confirming action's label.
    required property string actionTitle
    // Draw the action in the error colour.
    property bool destructive: false

    signal accepted()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * QMSpacing.xxl * 2 : 300, 320)
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: QMRadius.l
        antialiasing: true
        color: AppColor.surface
    }

    contentItem: Column {
        spacing: 0

        Column {
            width: parent.width
            padding: QMSpacing.l
            spacing: QMSpacing.s

            Text {
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.message
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }
        }

        Repeater {
            model: [
                { title: root.actionTitle, confirm: true },
                { title: Texts.featureText("Abbrechen", "Cancel"), confirm: false }
            ]

            Item {
                id: choice

                required property var modelData

                objectName: choice.modelData.confirm ? "confirmChoice" : "cancelChoice"
                width: parent.width
                height: 48

                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppColor.separator
                }

                Text {
                    anchors.centerIn: parent
                    width: parent.width - 2 * QMSpacing.l
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: choice.modelData.title
                    font.pixelSize: QMFont.body
                    font.weight: choice.modelData.confirm ? Font.Normal : Font.DemiBold
                    color: choice.modelData.confirm && root.destructive ? AppColor.errorText : AppColor.accent
                }

                // Holds the touch from its press on: the dialog closes at the release, and the
                // release must not then reach the control that lies beneath.
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    onTapped: {
                        // The frightened taps that took the SOS countdown or an alert away do
                        // not confirm an act that cannot be taken back.
                        if (choice.modelData.confirm && root.closesUnderUrgentLayer && TapShield.continuesBurst())
                            return;
                        root.close();
                        if (choice.modelData.confirm)
                            root.accepted();
                    }
                }
            }
        }
    }
}
