import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Accounts

// The first screen while nobody is signed in: e-mail and password, Google, and the doors to the
// registration, the password reset and the Google profile completion sheets. Every action goes to
// the session; the root view replaces this screen once someone is signed in or must confirm the
// address, so it never navigates away itself.
Item {
    id: root

    // The registration sheet is shown.
    property bool showRegister: false
    // The password reset sheet is shown.
    property bool showForgotPassword: false

    // The two fields; a host may preset them.
    readonly property SignInForm form: entries
    property alias email: entries.email

    SignInForm {
        id: entries
    }

    QMBackdrop {
        anchors.fill: parent
    }

    // Out of reach while a sheet lies over it.
    Flickable {
        id: scroller

        anchors.fill: parent
        enabled: ModalLayers.depth === 0
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight, height)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            width: scroller.width
            height: scroller.contentHeight
            spacing: 20

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 60
            }

            GradientTitle {
                Layout.alignment: Qt.AlignHCenter
                text: Texts.localizedString("Quillmere")
            }

            Text {
                objectName: "tagline"
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Texts.localizedString("%1 – eine Community.")
                          .arg(Texts.localizedString("vehicle_categories_tagline"))
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                spacing: 14

                QuillmereTextField {
                    objectName: "emailField"
                    Layout.fillWidth: true
                    label: "E-Mail"
                    keyboardType: TextFieldInput.EmailAddress
                    capitalization: TextFieldInput.Never
                    text: entries.email
                    onTextEdited: entries.email = text
                }

                QuillmereTextField {
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: "Passwort"
                    isSecure: true
                    capitalization: TextFieldInput.Never
                    text: entries.password
                    onTextEdited: entries.password = text
                    // Return signs in as "Einloggen" does (the form refuses while it could not be tapped).
                    onAccepted: entries.submit()
                }
            }

            // Only the words take the tap, at the trailing edge.
            Item {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: forgotPasswordLink.implicitHeight

                TextLink {
                    id: forgotPasswordLink

                    objectName: "forgotPasswordLink"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width)
                    horizontalAlignment: Text.AlignRight
                    text: Texts.localizedString("Passwort vergessen?")
                    font.pixelSize: QMFont.footnote
                    onClicked: root.showForgotPassword = true
                }
            }

            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: AuthViewModel.errorMessage.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: AuthViewModel.errorMessage
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }

            QuillmerePrimaryButton {
                objectName: "signInButton"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                title: "Einloggen"
                isLoading: AuthViewModel.isLoading
                isEnabled: entries.canSubmit
                onAction: entries.submit()
            }

            GoogleButton {
                objectName: "googleButton"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                isEnabled: !AuthViewModel.isLoading
                onAction: entries.signInWithGoogle(root.Window.window)
            }

            // The whole row takes the tap, not only its words.
            TextLink {
                objectName: "registerLink"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                Layout.minimumHeight: 44
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Texts.localizedString("Noch kein Konto? Jetzt registrieren")
                font.pixelSize: QMFont.subheadline
                onClicked: root.showRegister = true
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 40
            }
        }
    }

    // Says why the rider is back here when the account has just been deleted.
    ToastModifier {
        objectName: "signedOutNotice"
        anchors.fill: parent
        target: AuthViewModel
        property: "signedOutNotice"
    }

    AccountSheet {
        objectName: "registerSheet"
        shown: root.showRegister
        content: Component {
            RegisterView {
                objectName: "registerView"
            }
        }
        onDismissed: root.showRegister = false
    }

    AccountSheet {
        objectName: "forgotPasswordSheet"
        shown: root.showForgotPassword
        content: Component {
            ForgotPasswordView {
                objectName: "forgotPasswordView"
            }
        }
        onDismissed: root.showForgotPassword = false
    }

    AccountSheet {
        objectName: "googleProfileSheet"
        shown: AuthViewModel.needsGoogleProfileCompletion
        content: Component {
            GoogleProfileCompletionView {
                objectName: "googleProfileView"
            }
        }
        onDismissed: if (AuthViewModel.needsGoogleProfileCompletion) AuthViewModel.needsGoogleProfileCompletion = false
    }
}
