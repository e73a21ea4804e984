pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Accounts

// The gate while the signed-in e-mail account has not confirmed its address: where the mail went,
// "I have confirmed", "send again" and "sign out". Everything it does and shows is the session's;
// the root view replaces it when the session lowers its verification flag.
Item {
    id: root

    SignedInAccount {
        id: account
    }

    Rectangle {
        anchors.fill: parent
        gradient: HeroGradient {}
    }

    Flickable {
        id: scroller

        anchors.fill: parent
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
                Layout.fillWidth: true
                Layout.leftMargin: QMSpacing.l
                Layout.rightMargin: QMSpacing.l
                text: Texts.localizedString("Bestätige deine E-Mail")
                pixelSize: 30
            }

            Text {
                objectName: "explanation"
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Texts.localizedString("Wir haben eine Bestätigungs-E-Mail an %1 geschickt. Bitte öffne den Link darin, um dein Konto zu aktivieren.")
                          .arg(account.email)
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            Text {
                objectName: "messageText"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: AuthViewModel.verificationMessage.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: AuthViewModel.verificationMessage
                font.pixelSize: QMFont.footnote
                color: AppColor.accent
            }

            QuillmerePrimaryButton {
                objectName: "confirmedButton"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                title: "Ich habe bestätigt – weiter"
                isLoading: AuthViewModel.isLoading
                onAction: AuthViewModel.startCheckEmailVerified()
            }

            TextLink {
                objectName: "resendLink"
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                text: Texts.localizedString("E-Mail erneut senden")
                font.pixelSize: QMFont.subheadline
                onClicked: AuthViewModel.startResendVerificationEmail()
            }

            TextLink {
                objectName: "signOutLink"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                horizontalAlignment: Text.AlignHCenter
                text: Texts.localizedString("Abmelden")
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
                onClicked: AuthViewModel.logoutFromVerificationGate()
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 40
            }
        }
    }
}
