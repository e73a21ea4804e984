pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Profiles

// The bio editor, a sheet of half the window's height: the draft in a text box cut to 150
// characters as a reader counts them, a counter, "Abbrechen" (keeps the draft, saves nothing) and
// "Speichern" (hands on the text trimmed at both ends, then closes). Storing it is the caller's.
//
//     BioEditorSheet { id: editor; onSaved: text => session.startUpdateBio(text) }   … editor.openWith(bio)
QMPopup {
    id: root

    readonly property BioDraft draft: BioDraft {}

    // "Speichern": the trimmed text.
    signal saved(string text)

    // Opens with `text` as the draft (kept whole, even beyond the limit, until its first change).
    function openWith(text: string) {
        root.draft.text = text;
        bioLimit.keep(text);
        editor.text = text;
        root.open();
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    width: parent ? parent.width : 390
    height: parent ? Math.max(parent.height / 2, 360) : 422
    x: 0
    y: parent ? parent.height - height : 0
    padding: 0
    onOpened: editor.forceActiveFocus()

    background: Rectangle {
        radius: QMRadius.l
        color: AppColor.background

        QMBackdrop {
            anchors.fill: parent
        }

        // The sheet's edge and grabber, so it stands apart from the same backdrop behind it.
        Rectangle {
            width: parent.width
            height: 0.5
            color: AppColor.separator
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: QMSpacing.xs
            width: 36
            height: 5
            radius: 2.5
            color: AppColor.separator
        }
    }

    contentItem: Column {
        padding: QMSpacing.l
        spacing: QMSpacing.m

        Item {
            width: root.width - 2 * QMSpacing.l
            height: Math.max(cancel.implicitHeight, save.implicitHeight)

            Text {
                id: cancel

                objectName: "cancelButton"
                text: Texts.featureText("Abbrechen", "Cancel")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.body
                color: AppColor.textSecondary

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.close()

                TapHandler {
                    onTapped: root.close()
                }
            }

            Text {
                anchors.centerIn: parent
                text: Texts.featureText("Bio bearbeiten", "Edit bio")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                id: save

                objectName: "saveButton"
                anchors.right: parent.right
                text: Texts.featureText("Speichern", "Save")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.paletteAccent

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.saveAndClose()

                TapHandler {
                    onTapped: root.saveAndClose()
                }
            }
        }

        Text {
            width: root.width - 2 * QMSpacing.l
            wrapMode: Text.Wrap
            text: Texts.featureText("Erzähl kurz etwas über dich und dein Fahrzeug. Alle sehen deine Bio auf deinem Profil.",
                                    "Tell people a bit about you and your ride. Everyone can see your bio on your profile.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        // It grows with the bio up to seven lines, then scrolls and follows the cursor: a bio of line
        // breaks stays within the sheet.
        Rectangle {
            width: root.width - 2 * QMSpacing.l
            height: Math.max(120, Math.min(editor.implicitHeight, 7 * bioMetrics.lineSpacing) + 2 * QMSpacing.s)
            radius: QMRadius.m
            antialiasing: true
            color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)
            border.width: 0.5
            border.color: AppColor.separator

            FontMetrics {
                id: bioMetrics

                font: editor.font
            }

            QMTextScroller {
                id: bioScroller

                anchors.fill: parent
                anchors.margins: QMSpacing.s
                contentHeight: editor.height
                textEditor: editor

                TextArea {
                    id: editor

                    objectName: "bioEditor"
                    width: bioScroller.width
                    // The editor covers the whole box, so a tap below the last line lands in it.
                    height: Math.max(editor.implicitHeight, bioScroller.height)
                    padding: 0
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: QMFont.body
                    color: AppColor.textPrimary
                    background: null
                    onTextChanged: {
                        bioLimit.check();
                        if (editor.text === root.draft.text)
                            return;
                        const kept = root.draft.edit(editor.text);
                        if (kept !== editor.text) {
                            const cursor = Math.min(editor.cursorPosition, kept.length);
                            editor.text = kept;
                            editor.cursorPosition = cursor;
                        }
                    }
                }
            }

            // What is typed past the limit is refused where it is typed; the cursor stays.
            TextLimit {
                id: bioLimit

                target: editor
                maximum: root.draft.limit
            }

            Text {
                objectName: "placeholder"
                visible: root.draft.text === ""
                x: QMSpacing.s
                y: QMSpacing.s
                text: Texts.featureText("Bis 150 Zeichen", "Up to 150 characters")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.body
                color: AppColor.textSecondary
            }
        }

        Text {
            objectName: "counter"
            width: root.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignRight
            text: root.draft.count + "/" + root.draft.limit
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }

        Text {
            objectName: "limitNote"
            width: root.width - 2 * QMSpacing.l
            visible: bioLimit.reached
            text: bioLimit.message
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    function saveAndClose() {
        root.saved(root.draft.savedText());
        root.close();
    }
}
