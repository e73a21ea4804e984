pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// Where the rider starts an SOS by hand and, once an alert or incident is known, follows and ends
// it. The ready face holds the SOS button (with the missing set-up step while SOS cannot start);
// the incident face shows how the alert is going and "I am safe · Stop sharing".
Item {
    id: root

    // The hub's status model.
    required property SafetyViewModel vm

    // The incident to follow; the hub leaves out one the rider has just ended here.
    property var incident: SafetyRules.incident(root.vm.safety)
    // Only the alert: its incident face, and the line of how its ending went; no SOS button.
    property bool alertOnly: false
    // Whether the relay could send offline; read again with every status.
    readonly property bool canStartOffline: {
        root.vm.safety;
        return actions.canStartOffline();
    }
    readonly property bool canStart: SafetyRules.canStart(root.vm.safety, root.canStartOffline)
    readonly property bool showsIncident: RideSafetyMonitor.hasAlert || Object.keys(root.incident).length > 0
    // The alert runs on this phone but the server has not taken it: "preparing the mail" would
    // read as if it were on its way, so the monitor's own word stands in its place.
    readonly property bool notOnServer: RideSafetyMonitor.hasAlert && RideSafetyMonitor.delivery !== "CONFIRMED"
                                        && Object.keys(root.incident).length === 0

    // How far the incident face reached, down to the end of "I am safe · Stop sharing", when the
    // rider tapped that button; 0 when nothing is held. The ready face keeps that room above the SOS
    // button, so that the button never comes up under the finger that just tapped (a second tap
    // there would ask for a new SOS). Held while the card stays on screen and no incident shows.
    property real heldHeight: 0

    // The rider tapped "I am safe · Stop sharing"; the card holds its room from now on.
    signal stopTapped()

    implicitWidth: 320
    implicitHeight: faces.implicitHeight

    onShowsIncidentChanged: if (root.showsIncident) root.heldHeight = 0
    onVisibleChanged: if (!root.visible) root.heldHeight = 0

    SafetyActions {
        id: actions

        vm: root.vm
    }

    function startSos() {
        if (!actions.startSos())
            consentDialog.open();
    }

    // A short tap on the SOS button: "SOS jetzt auslösen?".
    function confirmTrigger() {
        triggerDialog.open();
    }

    Column {
        id: faces

        width: root.width
        spacing: 14

        // The incident face.
        SafetyIncidentStatus {
            objectName: "incidentStatus"
            visible: root.showsIncident && !root.notOnServer
            incident: root.incident
            serverNow: Number(root.vm.safety.serverNow) || 0
        }

        Text {
            objectName: "alertNotOnServer"
            visible: root.showsIncident && (root.notOnServer || RideSafetyMonitor.alertStop === "NOT_ENDED") && text.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: RideSafetyMonitor.status
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.errorText
        }

        CaretakerStatusView {
            width: parent.width
            visible: root.showsIncident && line.length > 0
            incident: root.incident
        }

        SafetyPrimaryStyle {
            id: stopButton

            objectName: "stopSharing"
            visible: root.showsIncident
            width: parent.width
            title: Texts.featureText("Mir geht’s gut · Beenden", "I am safe · Stop sharing")
            // What comes up in its place (the SOS button) takes no second tap of a double tap, and
            // the frightened taps that took a received alert away from over it do not end the
            // rider's own alert.
            turnsInPlace: true
            onClicked: {
                root.heldHeight = stopButton.y + stopButton.height;
                root.stopTapped();
                actions.cancelSos();
            }
        }

        // The ready face, below the room the incident face held.
        Item {
            visible: !root.showsIncident && height > 0
            width: parent.width
            height: Math.max(stopLine.text.length > 0 ? stopLine.implicitHeight : 0, root.heldHeight)

            Text {
                id: stopLine

                objectName: "alertStopLine"
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: SosTexts.alertStopLine(RideSafetyMonitor.alertStop)
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.textSecondary
            }
        }

        SosHoldButton {
            objectName: "sosButton"
            visible: !root.showsIncident && !root.alertOnly
            width: parent.width
            enabled: root.canStart
            onTriggered: root.startSos()
            onTapToConfirm: root.confirmTrigger()
        }

        Text {
            objectName: "setupHint"
            visible: !root.showsIncident && !root.canStart && !root.alertOnly
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: SafetyRules.setupHint(root.vm.safety)
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    SafetyConfirmDialog {
        id: triggerDialog

        title: Texts.featureText("SOS jetzt auslösen?", "Trigger SOS now?")
        message: Texts.featureText("Es startet ein Countdown von 60 Sekunden. Danach werden deine bestätigten Notfallkontakte per E-Mail und, falls verfügbar, in ihrer App alarmiert.",
                                   "A 60-second countdown starts. Afterwards your confirmed emergency contacts are alerted by email and, where available, in their app.")
        actionTitle: Texts.featureText("SOS auslösen", "Trigger SOS")
        destructive: true
        onAccepted: root.startSos()
    }

    SafetyConfirmDialog {
        id: consentDialog

        title: Texts.featureText("Private Sicherheitsmeldung erlauben?", "Allow private safety alerts?")
        message: Texts.featureText("Ich willige ausdrücklich ein, dass QuillMere meine Sicherheitsmeldung, mögliche Sturzhinweise, meinen Namen und die letzte Position für bis zu 120 Minuten an meine bestätigten Kontakte weitergibt. Ich kann die Freigabe beenden.",
                                   "I explicitly consent to QuillMere sharing my safety alert, possible fall indication, name and latest location with my confirmed contacts for up to 120 minutes. I can stop sharing.")
        actionTitle: Texts.featureText("Einwilligen und SOS starten", "Consent and start SOS")
        onAccepted: actions.consentAndStartSos()
    }
}
