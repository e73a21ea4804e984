pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

// The consent screen over the whole app while the rider must accept the current terms and privacy
// policy. It offers no way to decline, sign out or close; it goes when the gate's model no longer
// requires consent. Built afresh for each presentation, so the required switch starts off.
Item {
    id: root

    required property LegalConsentViewModel model

    readonly property LegalConsentForm form: entries

    LegalConsentForm {
        id: entries

        model: root.model
    }

    // Everything under the screen stays out of reach, taps, scrolling and keys alike.
    QMCover {
        anchors.fill: parent
    }

    QMBackdrop {
        anchors.fill: parent
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 2 * QMSpacing.xl, height)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column

            x: QMSpacing.xl
            width: scroller.width - 2 * QMSpacing.xl
            y: Math.max(QMSpacing.xl, (scroller.height - implicitHeight) / 2)
            spacing: QMSpacing.l

            QMSymbol {
                name: "doc.text.magnifyingglass"
                size: QMFont.largeTitle
                color: AppColor.accent
            }

            Text {
                width: parent.width
                text: Texts.featureText("Nutzungsbedingungen", "Terms of use")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.title2
                font.bold: true
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: Texts.featureText("Bitte stimme den aktuellen Nutzungsbedingungen und der Datenschutzerklärung zu, um Quillmere weiter zu nutzen.",
                                        "Please accept the current terms of use and privacy policy to keep using Quillmere.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            // A row that wraps where the two links do not fit side by side.
            Flow {
                objectName: "links"
                width: parent.width
                spacing: QMSpacing.l

                TextLink {
                    objectName: "termsLink"
                    visible: root.model.termsUrl.toString().length > 0
                    text: Texts.featureText("Nutzungsbedingungen lesen", "Read terms")
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    onClicked: entries.openTerms()
                }

                TextLink {
                    objectName: "privacyLink"
                    visible: root.model.privacyUrl.toString().length > 0
                    text: Texts.featureText("Datenschutz lesen", "Read privacy policy")
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    onClicked: entries.openPrivacy()
                }
            }

            Rectangle {
                width: parent.width
                height: rows.implicitHeight
                radius: QMRadius.l
                color: AppColor.card
                antialiasing: true

                Column {
                    id: rows

                    x: QMSpacing.m
                    width: parent.width - 2 * QMSpacing.m

                    ConsentRow {
                        objectName: "acceptRow"
                        width: parent.width
                        title: Texts.featureText("Ich akzeptiere die Nutzungsbedingungen und die Datenschutzerklärung.",
                                                 "I accept the terms of use and the privacy policy.")
                        detail: Texts.featureText("Pflicht", "Required")
                        checked: entries.accepted
                        onToggled: on => entries.accepted = on
                    }

                    Rectangle {
                        width: parent.width
                        height: 0.5
                        color: AppColor.separator
                    }

                    ConsentRow {
                        objectName: "emailRow"
                        width: parent.width
                        title: Texts.featureText("Ich möchte gelegentlich Feedback-Umfragen und Neuigkeiten per E-Mail erhalten.",
                                                 "I'd like to occasionally receive feedback surveys and news by email.")
                        detail: Texts.featureText("Freiwillig · jederzeit in Privatsphäre änderbar",
                                                  "Optional · change any time in Privacy")
                        checked: entries.emailUpdates
                        onToggled: on => entries.emailUpdates = on
                    }
                }
            }

            Text {
                width: parent.width
                text: Texts.featureText("Wichtige E-Mails zu deinem Konto, zur Sicherheit und zu SOS-Meldungen erhältst du unabhängig davon.",
                                        "You will still receive important emails about your account, security and SOS alerts.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            Text {
                objectName: "errorText"
                width: parent.width
                visible: root.model.error.length > 0
                text: root.model.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }

            QuillmerePrimaryButton {
                objectName: "acceptButton"
                width: parent.width
                title: Texts.featureText("Zustimmen und weiter", "Accept and continue")
                isLoading: root.model.busy
                isEnabled: entries.canSubmit
                onAction: entries.submit()
            }
        }
    }
}
