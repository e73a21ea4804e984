pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

// The sheet after a first Google sign-in: the username (checked live, or taken over from the Google
// name), the vehicle categories and the birth date that the rider profile needs. "Abbrechen" gives
// up the Google sign-in; swiping the sheet away only hides it.
Item {
    id: root

    // The sheet wants to close (cancelled, or the profile was created).
    signal closeRequested()

    // The entries; a host may preset the username when it opens the sheet.
    readonly property GoogleProfileForm form: entries
    property alias username: entries.username

    GoogleProfileForm {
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
        title: Texts.localizedString("Google-Anmeldung")
        cancelTitle: Texts.localizedString("Abbrechen")
        onCancel: entries.cancel()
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
                text: Texts.localizedString("Profil fertigstellen")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.title2
                font.bold: true
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: Texts.localizedString("Dein Google-Konto ist verbunden. Ergänze noch deine Angaben, damit wir dein Quillmere-Profil anlegen können.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            TextLink {
                objectName: "googleNameButton"
                width: parent.width
                visible: entries.offersGoogleName
                text: Texts.localizedString("Google-Name übernehmen: %1").arg(AuthViewModel.googleProfileName)
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                onClicked: entries.adoptGoogleName()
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

            Text {
                width: parent.width
                text: Texts.localizedString("Deine Fahrzeuge")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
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

            QuillmerePrimaryButton {
                objectName: "submitButton"
                width: parent.width
                title: "Profil erstellen"
                isLoading: AuthViewModel.isLoading
                isEnabled: entries.canSubmit
                onAction: entries.submit()
            }
        }
    }
}
