pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The emergency pass: the name contacts will see with an SOS (after a guardian's consent where the
// server requires one), up to three emergency contacts invited by mail, and whether this phone may
// sound alerts of people who listed the rider. Every change goes to the server and the status is
// reloaded; what the rider typed is sent as typed.
SafetyPage {
    id: root

    // The hub's status model.
    required property SafetyViewModel vm

    property string email
    property string first
    property string last
    property string guardianEmail

    readonly property var status: root.vm.safety
    readonly property bool guardianStep: SafetyRules.flag(root.status, "guardianRequired")
                                         && !SafetyRules.flag(root.status, "guardianApproved")
    readonly property var contacts: SafetyRules.contacts(root.status)
    // The fields hold the name on file: what "Save name" last stored, or what the pass opened with.
    readonly property bool nameOnFile: root.first.length > 0 && root.last.length > 0
                                       && root.first === SafetyRules.text(root.status, "firstName")
                                       && root.last === SafetyRules.text(root.status, "lastName")

    title: Texts.featureText("Notfallpass", "Safety pass")
    toastTarget: root.vm

    // Each time the pass is shown it starts from the saved name.
    function loadName() {
        root.first = SafetyRules.text(root.status, "firstName");
        root.last = SafetyRules.text(root.status, "lastName");
    }

    Component.onCompleted: root.loadName()
    onVisibleChanged: if (visible) root.loadName()

    // Reloaded whenever the pass comes on screen, and while an invitation is open: the contact
    // confirms it by mail, outside the app.
    SafetyStatusPoller {
        vm: root.vm
        active: root.visible
        followsInvitations: true
    }

    SafetyActions {
        id: actions

        vm: root.vm
        onInviteFinished: succeeded => {
            if (succeeded)
                root.email = "";
        }
    }

    component Note: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: QMFont.subheadline
        color: AppColor.textSecondary
    }

    FeatureCard {
        width: parent.width
        title: Texts.featureText("Dein Name", "Your name")

        Column {
            width: parent.width
            spacing: QMSpacing.m

            Note {
                text: Texts.featureText("Damit deine Kontakte wissen, von wem ein SOS kommt. Keine Postanschrift und kein Briefcode nötig.",
                                        "So your contacts know who sent an SOS. No postal address or letter code needed.")
            }

            Note {
                visible: root.guardianStep
                text: Texts.featureText("Für den Notfallbereich ist zuerst die Zustimmung einer sorgeberechtigten Person nötig.",
                                        "A legal guardian must approve the safety feature first.")
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
            }

            QuillmereTextField {
                objectName: "guardianEmail"
                visible: root.guardianStep
                width: parent.width
                placeholderText: Texts.featureText("E-Mail der sorgeberechtigten Person", "Guardian email")
                keyboardType: TextFieldInput.EmailAddress
                capitalization: TextFieldInput.Never
                text: root.guardianEmail
                onTextEdited: root.guardianEmail = text
            }

            SafetyPrimaryStyle {
                objectName: "requestConsent"
                visible: root.guardianStep
                width: parent.width
                title: Texts.featureText("Zustimmung anfragen", "Request consent")
                enabled: !root.vm.busy && root.guardianEmail.indexOf("@") >= 0
                onClicked: actions.requestGuardianConsent(root.guardianEmail)
            }

            QuillmereTextField {
                objectName: "firstName"
                visible: !root.guardianStep
                width: parent.width
                placeholderText: Texts.featureText("Vorname", "First name")
                capitalization: TextFieldInput.Words
                text: root.first
                onTextEdited: root.first = text
            }

            QuillmereTextField {
                objectName: "lastName"
                visible: !root.guardianStep
                width: parent.width
                placeholderText: Texts.featureText("Nachname", "Last name")
                capitalization: TextFieldInput.Words
                text: root.last
                onTextEdited: root.last = text
            }

            SafetyPrimaryStyle {
                objectName: "saveName"
                visible: !root.guardianStep
                width: parent.width
                title: Texts.featureText("Name speichern", "Save name")
                enabled: !root.vm.busy && root.first.trim().length > 0 && root.last.trim().length > 0
                onClicked: actions.saveName(root.first, root.last)
            }

            Row {
                objectName: "nameSaved"
                visible: !root.guardianStep && root.nameOnFile && !root.vm.busy
                width: parent.width
                spacing: QMSpacing.xs + 2

                QMSymbol {
                    id: savedMark

                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle"
                    size: QMFont.footnote
                    color: AppColor.accent
                }

                Text {
                    width: parent.width - savedMark.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Gespeichert – so sehen deine Kontakte deinen Namen.",
                                            "Saved – this is the name your contacts see.")
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }
            }
        }
    }

    FeatureCard {
        width: parent.width
        title: Texts.featureText("Deine Notfallkontakte", "Your emergency contacts")

        Column {
            width: parent.width
            spacing: QMSpacing.m

            Note {
                text: Texts.featureText("Bis zu drei Personen. Sie bestätigen deine Einladung per E-Mail und brauchen kein Konto. Dabei können sie zusätzlich WhatsApp-Meldungen an ihre Handynummer einschalten.",
                                        "Up to three people. They accept your email invitation and do not need an account. They can also turn on WhatsApp alerts to their mobile number.")
            }

            Repeater {
                model: root.contacts

                Item {
                    id: contact

                    required property var modelData

                    width: parent.width
                    height: Math.max(lines.implicitHeight, remove.height)

                    Column {
                        id: lines

                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - remove.width - QMSpacing.s
                        spacing: 4

                        Text {
                            width: parent.width
                            wrapMode: Text.WrapAnywhere
                            textFormat: Text.PlainText
                            text: SafetyRules.text(contact.modelData, "email")
                            font.pixelSize: QMFont.body
                            color: AppColor.textPrimary
                        }

                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: SafetyRules.contactStatus(contact.modelData)
                            font.pixelSize: QMFont.caption
                            color: AppColor.textSecondary
                        }

                        Row {
                            visible: whatsapp.text.length > 0
                            width: parent.width
                            spacing: QMSpacing.xs

                            QMSymbol {
                                // Centred on the first line of the text.
                                y: (whatsapp.implicitHeight / Math.max(1, whatsapp.lineCount) - height) / 2
                                name: "message.fill"
                                size: QMFont.caption
                                color: AppColor.accent
                            }

                            Text {
                                id: whatsapp

                                width: parent.width - QMFont.caption - QMSpacing.xs
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: SafetyRules.whatsappLine(contact.modelData)
                                font.pixelSize: QMFont.caption
                                color: AppColor.accent
                            }
                        }
                    }

                    Item {
                        id: remove

                        objectName: "removeContact"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: QMFont.headline + 20
                        height: 44

                        Accessible.role: Accessible.Button
                        Accessible.name: Texts.featureText("Kontakt entfernen", "Remove contact")
                        Accessible.onPressAction: root.vm.startRemove(SafetyRules.text(contact.modelData, "id"))

                        QMSymbol {
                            anchors.centerIn: parent
                            name: "trash"
                            size: QMFont.headline
                            color: AppColor.error
                        }

                        TapHandler {
                            onTapped: root.vm.startRemove(SafetyRules.text(contact.modelData, "id"))
                        }
                    }
                }
            }

            QuillmereTextField {
                objectName: "contactEmail"
                width: parent.width
                placeholderText: Texts.featureText("E-Mail-Adresse", "Email address")
                keyboardType: TextFieldInput.EmailAddress
                capitalization: TextFieldInput.Never
                text: root.email
                onTextEdited: root.email = text
            }

            SafetyPrimaryStyle {
                objectName: "inviteContact"
                width: parent.width
                title: Texts.featureText("Kontakt einladen", "Invite contact")
                enabled: !root.vm.busy && root.email.indexOf("@") >= 0 && root.contacts.length <= 2
                         && SafetyRules.flag(root.status, "profileReady")
                onClicked: actions.inviteContact(root.email)
            }
        }
    }

    FeatureCard {
        width: parent.width
        title: Texts.featureText("SOS von Kontakten empfangen", "Receive contact SOS alerts")

        Column {
            width: parent.width
            spacing: QMSpacing.m

            SafetySwitch {
                objectName: "audibleAlerts"
                width: parent.width
                title: Texts.featureText("Akustische SOS-Warnungen erlauben", "Allow audible SOS alerts")
                checked: SafetyRules.flag(root.status, "receiveEmergencyAlarms")
                enabled: !root.vm.busy
                onToggled: value => actions.setAudibleAlerts(value)
            }

            Note {
                text: Texts.featureText("Nur wenn du als bestätigter Notfallkontakt hinterlegt bist. Ein Alarm erreicht dieses Gerät nur, wenn es für Push-Mitteilungen angemeldet ist. Eine E-Mail allein kann dein Handy nicht klingeln lassen.",
                                        "Only for people who added you as a confirmed emergency contact. An alert reaches this device only when it is registered for push notifications. Email alone cannot make your phone ring.")
                font.pixelSize: QMFont.caption
            }

            // Whether pushes reach this installation, where the shell is part of the build.
            SafetyViewSlot {
                objectName: "pushReadiness"
                width: parent.width
                source: "qrc:/qt/qml/Quillmere/Shell/push/qml/PushReadinessView.qml"
            }
        }
    }

    // The offline SOS card of the Bluetooth relay, where the relay is part of the build.
    SafetyViewSlot {
        width: parent.width
        source: "qrc:/qt/qml/Quillmere/SosRelay/qml/OfflineSOSCard.qml"
    }

    LegalLinks {
        dictionary: root.vm.postal
    }
}
