pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

// The password reset sheet: one address, one request, one neutral confirmation that never tells
// whether an account exists. The confirmation belongs to this presentation and goes with it.
Item {
    id: root

    // The sheet wants to close ("Schließen").
    signal closeRequested()

    // The field; a host may preset it.
    readonly property PasswordResetForm form: entries
    property alias email: entries.email

    PasswordResetForm {
        id: entries
    }

    QMBackdrop {
        anchors.fill: parent
    }

    SheetNavigationBar {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Texts.localizedString("Passwort vergessen")
        cancelTitle: Texts.localizedString("Schließen")
        onCancel: root.closeRequested()
    }

    Flickable {
        id: scroller

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column

            x: 20
            y: 20
            width: scroller.width - 2 * 20
            spacing: 18

            Text {
                width: parent.width
                text: Texts.localizedString("Gib deine E-Mail-Adresse ein. Falls dazu ein Konto existiert, schicken wir dir einen Link zum Zurücksetzen.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            QuillmereTextField {
                objectName: "emailField"
                width: parent.width
                label: "E-Mail"
                keyboardType: TextFieldInput.EmailAddress
                capitalization: TextFieldInput.Never
                text: entries.email
                onTextEdited: entries.email = text
            }

            Text {
                objectName: "confirmationText"
                width: parent.width
                visible: AuthViewModel.passwordResetMessage.length > 0
                text: AuthViewModel.passwordResetMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.accent
            }

            QuillmerePrimaryButton {
                objectName: "sendButton"
                width: parent.width
                title: "Link senden"
                isEnabled: entries.canSubmit
                onAction: entries.submit()
            }
        }
    }
}
