pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

// The registration sheet: vehicle categories, a username checked live, e-mail, password and birth
// date, handed to the session. It closes itself only when the session published the new rider;
// a rider who must confirm the address first leaves with the whole sign-in screen.
Item {
    id: root

    // The sheet wants to close ("Abbrechen", or the registration published a rider).
    signal closeRequested()

    // The entries; a host may preset them when it opens the sheet.
    readonly property RegistrationForm form: entries
    property alias username: entries.username
    property alias email: entries.email

    RegistrationForm {
        id: entries

        onFinished: root.closeRequested()
    }

    QMBackdrop {
        anchors.fill: parent
    }

    SheetNavigationBar {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Texts.localizedString("Registrieren")
        cancelTitle: Texts.localizedString("Abbrechen")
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
                text: Texts.localizedString("Deine Fahrzeuge")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: Texts.localizedString("Wähle mindestens eine Kategorie – damit personalisieren wir Feed, Garage, Shop und die Reparatur-Datenbank für dich.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            // The chips scroll to the screen's edges and rest at the content margin.
            VehicleCategoryMultiSelectRow {
                objectName: "categories"
                x: -column.x
                width: parent.width + 2 * column.x
                leftMargin: column.x
                rightMargin: column.x
                Component.onCompleted: contentX = -leftMargin
                selected: entries.selectedCategories
                onToggled: (category, selection) => entries.selectedCategories = selection
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.3)
            }

            QuillmereTextField {
                objectName: "usernameField"
                width: parent.width
                label: "Nutzername"
                capitalization: TextFieldInput.Never
                text: entries.username
                onTextEdited: entries.username = text
            }

            UsernameAvailabilityHint {
                objectName: "usernameHint"
                availability: AuthViewModel.usernameAvailability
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

            QuillmereTextField {
                objectName: "passwordField"
                width: parent.width
                label: "Passwort (min. 6 Zeichen)"
                isSecure: true
                capitalization: TextFieldInput.Never
                text: entries.password
                onTextEdited: entries.password = text
            }

            BirthDateField {
                width: parent.width
                form: entries
            }

            Text {
                objectName: "errorText"
                width: parent.width
                visible: AuthViewModel.errorMessage.length > 0
                text: AuthViewModel.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }

            Item {
                width: parent.width
                height: submit.height + 8

                QuillmerePrimaryButton {
                    id: submit

                    objectName: "submitButton"
                    y: 8
                    width: parent.width
                    title: "Konto erstellen"
                    isLoading: AuthViewModel.isLoading
                    isEnabled: entries.canSubmit
                    onAction: entries.submit()
                }
            }
        }
    }
}
