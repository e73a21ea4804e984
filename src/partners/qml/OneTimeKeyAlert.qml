pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// The alert that shows a server key once: title, the key text (selectable, never markup), a copy
// button and a closing one. Any way of closing it calls `dismissed`; the owner forgets the key then.
QMPopup {
    id: root

    required property string title
    // The partner id, a line feed and the key, with any note below them.
    required property string message
    required property string copyTitle
    required property string closeTitle

    signal copyRequested()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * QMSpacing.xl : 300, 340)
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onClosed: root.dismissed()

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

            TextEdit {
                objectName: "keyText"
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                text: root.message
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }
        }

        Repeater {
            model: [
                { title: root.copyTitle, copy: true },
                { title: root.closeTitle, copy: false }
            ]

            Item {
                id: choice

                required property var modelData

                objectName: choice.modelData.copy ? "copyKey" : "closeKey"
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
                    font.weight: choice.modelData.copy ? Font.Normal : Font.DemiBold
                    color: AppColor.accent
                }

                TapHandler {
                    onTapped: {
                        if (choice.modelData.copy)
                            root.copyRequested();
                        root.close();
                    }
                }
            }
        }
    }
}
