pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// Starting and finishing a monitored ride with the per-ride consent, fall detection and learning
// rides, the fall test and the automatic start. Everything shown comes from the status model and
// the ride monitor; the switches show the server's values and change only once it has them.
SafetyPage {
    id: root

    // The hub's status model.
    required property SafetyViewModel vm
    // The rider's consent to location and motion for this ride; never stored or sent.
    property bool consentLocal: false
    // The rider's running incident; the hub leaves out one the rider has just ended.
    property var incident: SafetyRules.incident(root.vm.safety)

    readonly property var status: root.vm.safety
    readonly property bool consent: SafetyRules.consent(root.status, root.consentLocal)
    readonly property string startHint: SafetyRules.startHint(root.status, root.consent, RideSafetyMonitor.hasAlert)
    readonly property bool motionAvailable: RideSafetyMonitor.motionAvailable()
    property bool automaticOpen: false

    title: Texts.featureText("Fahrt & Sicherheit", "Ride & safety")
    toastTarget: root.vm
    settled: root.vm.loaded

    SafetyActions {
        id: actions

        vm: root.vm
    }

    component Note: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    // The rider's own alert with its "I am safe", first of all while it runs. Once shown it keeps
    // its room, with the line of how its ending went, until the next ride starts: what lies below
    // must not move up under the finger that tapped "I am safe".
    SafetySOSCard {
        id: rideAlert

        property real keptHeight: 0

        objectName: "rideAlert"
        alertOnly: true
        vm: root.vm
        incident: root.incident
        visible: rideAlert.showsIncident || rideAlert.keptHeight > 0
        width: parent.width
        height: Math.max(rideAlert.implicitHeight, rideAlert.keptHeight)
        onImplicitHeightChanged: {
            if (rideAlert.showsIncident)
                rideAlert.keptHeight = Math.max(rideAlert.keptHeight, rideAlert.implicitHeight);
        }
        onShowsIncidentChanged: {
            if (rideAlert.showsIncident)
                rideAlert.keptHeight = Math.max(rideAlert.keptHeight, rideAlert.implicitHeight);
        }

        Connections {
            target: RideSafetyMonitor

            function onRideActiveChanged() {
                if (RideSafetyMonitor.rideActive && !rideAlert.showsIncident)
                    rideAlert.keptHeight = 0;
            }
        }
    }

    RideStatusCard {
        width: parent.width
    }

    FeatureCard {
        width: parent.width
        title: Texts.featureText("Deine Fahrt", "Your ride")

        Column {
            width: parent.width
            spacing: QMSpacing.m

            Note {
                text: Texts.featureText("Standort und Bewegung bleiben während der normalen Fahrt auf deinem Gerät. Erst eine Sicherheitsmeldung teilt die letzte Position.",
                                        "Location and motion stay on your device during an ordinary ride. Only a safety alert shares the latest position.")
                font.pixelSize: QMFont.subheadline
            }

            // Asks while the server has no consent on record. Once asked on this page it keeps its
            // place, on and at rest once the consent is on record (the fall detection's switch
            // records it), so that "Start ride" below does not move under a finger.
            SafetySwitch {
                id: consentSwitch

                readonly property bool onRecord: SafetyRules.flag(root.status, "consentAccepted")
                property bool asked: false

                function noteAsked() {
                    if (root.settled && !consentSwitch.onRecord)
                        consentSwitch.asked = true;
                }

                objectName: "consentSwitch"
                visible: consentSwitch.asked || !consentSwitch.onRecord
                enabled: !consentSwitch.onRecord
                width: parent.width
                title: Texts.featureText("Standort und Bewegung für diese Fahrt verwenden", "Use location and motion for this ride")
                checked: root.consentLocal || consentSwitch.onRecord
                onToggled: value => root.consentLocal = value
                onOnRecordChanged: consentSwitch.noteAsked()
                Component.onCompleted: consentSwitch.noteAsked()

                Connections {
                    target: root

                    function onSettledChanged() {
                        consentSwitch.noteAsked();
                    }
                }
            }

            SafetyPrimaryStyle {
                objectName: "startRide"
                width: parent.width
                title: Texts.featureText("Fahrt starten", "Start ride")
                enabled: SafetyRules.canStartRide(root.status, root.consent, root.vm.busy, RideSafetyMonitor.rideActive,
                                                  RideSafetyMonitor.hasAlert)
                onClicked: RideSafetyMonitor.beginRide()
            }

            Note {
                objectName: "startHint"
                visible: root.startHint.length > 0
                text: root.startHint
            }

            Rectangle {
                objectName: "finishRideButton"
                width: parent.width
                // Something to finish: a ride, or the watch for one to start by itself.
                enabled: RideSafetyMonitor.rideActive || RideSafetyMonitor.watching
                height: 44
                radius: QMRadius.m
                antialiasing: true
                color: AppColor.surfaceMuted
                border.width: 1
                border.color: AppColor.separator

                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: Texts.featureText("Fahrt beenden", "Finish ride")
                    font.pixelSize: QMFont.body
                    color: parent.enabled ? AppColor.accent : AppColor.textSecondary
                }

                // The frightened taps that took the SOS countdown or an alert away do not end the
                // ride and its fall detection.
                TapHandler {
                    enabled: parent.enabled
                    onTapped: {
                        if (!TapShield.continuesBurst())
                            actions.finishRide();
                    }
                }
            }

            Text {
                visible: RideSafetyMonitor.status.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: RideSafetyMonitor.status
                font.pixelSize: QMFont.subheadline
                color: AppColor.textPrimary
            }
        }
    }

    FeatureCard {
        width: parent.width
        title: Texts.featureText("Sturzerkennung", "Fall detection")
        beta: true

        Column {
            width: parent.width
            spacing: QMSpacing.m

            Note {
                text: Texts.featureText("Optional während einer aktiven Fahrt: Ein auffälliger Aufprall mit anschließendem Stillstand und Ruhe kann einen SOS-Countdown von 30 Sekunden starten. Du kannst ihn mit „Mir geht’s gut“ abbrechen. Ein einzelner Ruck reicht nicht aus.",
                                        "Optional during an active ride: an unusual impact followed by a stop and stillness can start a 30-second SOS countdown. Cancel it with I am safe. A single jolt is not enough.")
                font.pixelSize: QMFont.subheadline
            }

            SafetySwitch {
                objectName: "fallDetectionSwitch"
                width: parent.width
                title: Texts.featureText("Sturzerkennung erlauben", "Allow fall detection")
                // Without a motion sensor nothing can detect a fall: the switch shows off, whatever was chosen.
                checked: SafetyRules.flag(root.status, "fallDetectionOptIn") && root.motionAvailable
                enabled: !root.vm.busy && SafetyRules.flag(root.status, "profileReady") && root.motionAvailable
                onToggled: value => root.vm.startFallDetection(value)
            }

            Note {
                visible: SafetyRules.flag(root.status, "fallDetectionOptIn") && !SafetyRules.flag(root.status, "fallDetectionEnabled")
                text: Texts.featureText("Achtung: Die Sturzerkennung ist derzeit nicht aktiv, weil die automatische Erkennung in der SOS-Verwaltung noch nicht freigeschaltet ist. Manuelles SOS funktioniert.",
                                        "Note: fall detection is currently inactive because automatic detection is not yet enabled in SOS administration. Manual SOS works.")
                font.weight: Font.DemiBold
                color: AppColor.warningText
            }

            Note {
                text: Texts.featureText("Mit dem Einschalten erlaubst du ausdrücklich, mögliche Sturzhinweise und im Alarmfall deine letzte Position an deine bestätigten Kontakte weiterzugeben. Dafür sind keine Lernfahrten nötig. Die Erkennung kann Stürze übersehen oder Fehlalarme auslösen.",
                                        "Enabling this explicitly permits possible fall indications and, in an alert, your latest location to be shared with confirmed contacts. No learning rides are required for fall detection. It may miss falls or produce false alarms.")
            }

            Note {
                visible: !root.motionAvailable
                text: Texts.featureText("Auf diesem Gerät ist kein geeigneter Bewegungssensor verfügbar. Manuelles SOS bleibt möglich.",
                                        "This device has no suitable motion sensor. Manual SOS remains available.")
                color: AppColor.textPrimary
            }
        }
    }

    FallTestCard {
        width: parent.width
        rideActive: RideSafetyMonitor.rideActive
    }

    // "Automatic detection", collapsed at first.
    Rectangle {
        width: parent.width
        height: automatic.implicitHeight + 2 * QMSpacing.xl
        radius: QMRadius.l
        antialiasing: true
        color: SafetyRules.plainCardSurface(AppColor.dark, AppColor.paletteName)
        border.width: AppColor.dark ? 0 : 1
        border.color: AppColor.separator

        Column {
            id: automatic

            x: QMSpacing.xl
            y: QMSpacing.xl
            width: parent.width - 2 * QMSpacing.xl
            spacing: 14

            Item {
                width: parent.width
                height: disclosure.implicitHeight

                Text {
                    id: disclosure

                    width: parent.width - 24
                    textFormat: Text.PlainText
                    text: Texts.featureText("Automatische Erkennung", "Automatic detection")
                    font.pixelSize: QMFont.body
                    font.weight: Font.DemiBold
                    color: AppColor.accent
                }

                QMSymbol {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    rotation: root.automaticOpen ? 90 : 0
                    size: QMFont.footnote
                    color: AppColor.accent
                }

                TapHandler {
                    onTapped: root.automaticOpen = !root.automaticOpen
                }
            }

            Note {
                visible: root.automaticOpen
                text: Texts.featureText("Optional: mindestens drei geeignete Lernfahrten. Mit der Aktivierung willigst du ausdrücklich in die Verarbeitung von Standort, Bewegung und möglichen Sturzhinweisen sowie deren Weitergabe bei einem Alarm an deine bestätigten Kontakte ein.",
                                        "Optional: at least three suitable learning rides. By enabling this, you explicitly consent to location, motion and possible fall information being processed and shared with confirmed contacts in an alert.")
                color: AppColor.textPrimary
            }

            SafetySwitch {
                objectName: "learningSwitch"
                visible: root.automaticOpen
                width: parent.width
                title: Texts.featureText("Lernfahrten erlauben", "Allow learning rides")
                checked: SafetyRules.flag(root.status, "autoOptIn")
                enabled: !root.vm.busy && SafetyRules.flag(root.status, "profileReady")
                onToggled: value => actions.setLearningRides(value)
            }

            SafetyPrimaryStyle {
                visible: root.automaticOpen && SafetyRules.offersAutomatic(root.status)
                width: parent.width
                title: Texts.featureText("Automatisch erkennen", "Detect automatically")
                enabled: root.consent
                onClicked: RideSafetyMonitor.beginAutomatic()
            }
        }
    }
}
