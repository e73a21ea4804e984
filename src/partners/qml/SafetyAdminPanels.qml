pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Partners

// The administrator's panels of the SOS administration: the search-index rebuild, the partner apps
// (register, approve with a key shown once, revoke) and the enablement of the safety features. All
// work runs through the screen's status model `vm`: one action at a time, failures as its toast.
// "Freigabe speichern" waits until the settings were read in this opening of their panel.
Column {
    id: root

    // The embedding screen's status model.
    required property SafetyViewModel vm
    readonly property SafetyAdminPanelsModel panels: panelsModel

    spacing: 12

    SafetyAdminPanelsModel {
        id: panelsModel

        vm: root.vm
    }

    SafetyPrimaryStyle {
        objectName: "rebuildSearch"
        width: parent.width
        title: Texts.featureText("Community-Suchindex aufbauen", "Build community search index")
        enabled: !root.vm.busy
        onClicked: root.panels.startRebuildSearch()
    }

    SafetyPrimaryStyle {
        objectName: "partnerHeader"
        width: parent.width
        title: Texts.featureText("Geprüfte Partner-Apps / SDK", "Reviewed partner apps / SDK")
        onClicked: root.panels.startTogglePartners()
    }

    Column {
        objectName: "partnerPanel"
        width: parent.width
        spacing: 12
        visible: root.panels.partnerExpanded

        FeatureCard {
            width: parent.width
            title: Texts.featureText("Partner-App anmelden", "Register partner app")

            Column {
                width: parent.width
                spacing: QMSpacing.m

                Text {
                    width: parent.width
                    text: Texts.featureText("Neue Apps bleiben gesperrt. Schlüssel ausschließlich auf dem Partner-Server speichern, niemals in APK oder IPA.",
                                            "New apps stay blocked. Store keys only on the partner server, never in an APK or IPA.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textPrimary
                }

                Repeater {
                    model: [
                        { key: "name", label: Texts.featureText("App-Name", "App name"), keyboard: TextFieldInput.Default },
                        { key: "website", label: Texts.featureText("Webseite (HTTPS)", "Website (HTTPS)"), keyboard: TextFieldInput.Url },
                        { key: "privacyURL", label: Texts.featureText("Datenschutz-URL (HTTPS)", "Privacy URL (HTTPS)"), keyboard: TextFieldInput.Url },
                        { key: "email", label: Texts.featureText("Entwickler-E-Mail", "Developer email"), keyboard: TextFieldInput.EmailAddress }
                    ]

                    QuillmereTextField {
                        required property var modelData

                        objectName: "form_" + modelData.key
                        width: parent.width
                        label: modelData.label
                        keyboardType: modelData.keyboard
                        capitalization: TextFieldInput.Never
                        surroundings: AppColor.card
                        text: root.panels[modelData.key]
                        onTextEdited: root.panels[modelData.key] = text
                    }
                }

                SafetyPrimaryStyle {
                    objectName: "registerPartner"
                    width: parent.width
                    title: Texts.featureText("Zur Prüfung anlegen", "Create for review")
                    enabled: !root.vm.busy && root.panels.registrationReady
                    onClicked: root.panels.startRegister()
                }
            }
        }

        SafetySwitch {
            objectName: "reviewedSwitch"
            width: parent.width
            title: Texts.featureText("Verhalten, Datenschutz, Einwilligungen und Branding dieser App geprüft",
                                     "Reviewed behavior, privacy, consent and branding for this app")
            checked: root.panels.reviewed
            onToggled: value => root.panels.reviewed = value
        }

        Repeater {
            model: root.panels.partners

            FeatureCard {
                id: partnerCard

                required property var modelData

                objectName: "partnerCard"
                width: parent.width
                title: partnerCard.modelData.name

                Column {
                    width: parent.width
                    spacing: QMSpacing.m

                    Text {
                        width: parent.width
                        text: partnerCard.modelData.statusLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    Text {
                        width: parent.width
                        text: partnerCard.modelData.website
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    SafetyPrimaryStyle {
                        objectName: "approvePartner"
                        width: parent.width
                        title: Texts.featureText("Freischalten / Schlüssel erneuern", "Approve / rotate key")
                        enabled: !root.vm.busy && root.panels.reviewed
                        onClicked: root.panels.startApprove(partnerCard.modelData.id)
                    }

                    SafetyPrimaryStyle {
                        objectName: "revokePartner"
                        width: parent.width
                        title: Texts.featureText("Zugang sofort sperren", "Revoke access now")
                        danger: true
                        enabled: !root.vm.busy
                        onClicked: root.panels.startRevoke(partnerCard.modelData.id)
                    }
                }
            }
        }
    }

    SafetyPrimaryStyle {
        objectName: "safetyHeader"
        width: parent.width
        title: Texts.featureText("Freischaltung Sicherheitsbereich", "Safety feature enablement")
        onClicked: root.panels.startToggleSafety()
    }

    FeatureCard {
        objectName: "safetyPanel"
        width: parent.width
        visible: root.panels.safetyExpanded
        title: Texts.featureText("Vor Freischaltung prüfen", "Review before enabling")

        Column {
            width: parent.width
            spacing: QMSpacing.m

            QuillmereTextField {
                objectName: "servicePrivacyURL"
                width: parent.width
                label: Texts.featureText("Datenschutz-URL auf ", "Privacy URL on ") + root.panels.operatorDomain
                surroundings: AppColor.card
                text: root.panels.servicePrivacyURL
                onTextEdited: root.panels.servicePrivacyURL = text
            }

            QuillmereTextField {
                objectName: "serviceTermsURL"
                width: parent.width
                label: Texts.featureText("Vertragsbedingungen-URL auf ", "Terms URL on ") + root.panels.operatorDomain
                surroundings: AppColor.card
                text: root.panels.serviceTermsURL
                onTextEdited: root.panels.serviceTermsURL = text
            }

            Repeater {
                model: [
                    { key: "devices", title: Texts.featureText("Tests auf echten Android- und iOS-Geräten abgeschlossen", "Physical Android and iOS device tests completed") },
                    { key: "privacy", title: Texts.featureText("Datenschutz, Minderjährige und Vertragsbedingungen geprüft", "Privacy, minors and contractual terms reviewed") },
                    { key: "stores", title: Texts.featureText("Store-Vorgaben und Standortnutzung geprüft", "Store requirements and location use reviewed") },
                    { key: "enabled", title: Texts.featureText("Privaten Sicherheitsbereich freischalten", "Enable private safety features") },
                    { key: "automatic", title: Texts.featureText("Experimentelle automatische Erkennung freischalten", "Enable experimental automatic detection") }
                ]

                SafetySwitch {
                    required property var modelData

                    objectName: "switch_" + modelData.key
                    width: parent.width
                    title: modelData.title
                    checked: root.panels[modelData.key]
                    onToggled: value => root.panels[modelData.key] = value
                }
            }

            Text {
                objectName: "settingsNotLoaded"
                width: parent.width
                visible: !root.panels.settingsLoaded && !root.vm.busy
                text: Texts.featureText("Die Freigabe wurde nicht geladen. Schließe den Bereich und öffne ihn erneut, bevor du speicherst.",
                                        "The enablement was not loaded. Close this panel and open it again before saving.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }

            SafetyPrimaryStyle {
                objectName: "saveSettings"
                width: parent.width
                title: Texts.featureText("Freigabe speichern", "Save enablement")
                enabled: !root.vm.busy && root.panels.settingsLoaded
                onClicked: root.panels.startSave()
            }
        }
    }

    Connections {
        target: root.panels

        function onOneTimeKeyChanged() {
            if (root.panels.hasOneTimeKey)
                keyAlert.open();
        }
    }

    OneTimeKeyAlert {
        id: keyAlert

        objectName: "keyAlert"
        title: Texts.featureText("Nur einmal angezeigter Server-Schlüssel", "Server key shown once")
        message: root.panels.oneTimeKey
        copyTitle: Texts.featureText("Lokal kopieren und schließen", "Copy locally and close")
        closeTitle: Texts.featureText("Schließen", "Close")
        onCopyRequested: root.panels.copyKeyAndClose()
        onDismissed: root.panels.closeKey()
    }
}
