pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Profiles

// The username editor, a dialog over the window: the draft in a field, the rule as its message,
// "Abbrechen" (closes, the draft stays as typed) and "Speichern" (enabled for 3 to 24 characters
// once trimmed; hands on the draft exactly as typed, which the session trims). It stays open until
// the name is stored: a name the backend refuses stays in the field with the reason below it, until
// the rider changes it.
//
//     UsernameEditorDialog { id: editor; own: ownProfile }
//     … editor.openWith(username)
QMPopup {
    id: root

    // The own profile's state (its rule on the draft's length; it sends the name).
    required property OwnProfileState own
    // The text being edited.
    property string draft
    readonly property bool canSave: root.own.usernameDraftFits(root.draft) && !root.own.usernameSaving

    function openWith(username: string) {
        root.draft = username;
        root.own.clearUsernameError();
        root.open();
    }

    Connections {
        target: root.own

        function onUsernameSaved() {
            root.close();
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * QMSpacing.xxl : 300, 320)
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onOpened: field.forceActiveFocus()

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
                text: Texts.featureText("Benutzername ändern", "Change username")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Texts.localizedString("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich. Eine Änderung ist alle 14 Tage möglich.")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            QuillmereTextField {
                id: field

                objectName: "usernameField"
                width: parent.width - 2 * QMSpacing.l
                label: Texts.featureText("Benutzername (@…)", "Username (@…)")
                capitalization: TextFieldInput.Never
                text: root.draft
                onTextEdited: {
                    root.draft = text;
                    root.own.clearUsernameError();
                }
            }

            Text {
                objectName: "usernameError"
                width: parent.width - 2 * QMSpacing.l
                visible: root.own.usernameError !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.own.usernameError
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }
        }

        Rectangle {
            width: parent.width
            height: 0.5
            color: AppColor.separator
        }

        Row {
            width: parent.width
            height: 48

            DialogButton {
                objectName: "cancelButton"
                width: parent.width / 2
                text: Texts.localizedString("Abbrechen")
                onTapped: root.close()
            }

            DialogButton {
                objectName: "saveButton"
                width: parent.width / 2
                enabled: root.canSave
                strong: true
                text: Texts.localizedString("Speichern")
                onTapped: root.own.startSaveUsername(root.draft)
            }
        }
    }

    component DialogButton: Item {
        id: button

        property string text
        property bool strong: false

        signal tapped()

        height: parent ? parent.height : 48
        opacity: button.enabled ? 1 : 0.45

        Accessible.role: Accessible.Button
        Accessible.name: button.text
        Accessible.onPressAction: if (button.enabled) button.tapped()

        Text {
            anchors.centerIn: parent
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            font.weight: button.strong ? Font.DemiBold : Font.Normal
            color: AppColor.paletteAccent
        }

        TapHandler {
            enabled: button.enabled
            onTapped: button.tapped()
        }
    }
}
