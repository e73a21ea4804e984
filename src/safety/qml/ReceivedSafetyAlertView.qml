pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety

// The emergency contact's sheet of one received alert: who is in distress, whether the countdown
// still runs, the latest shared position, who already takes care, and "I'm on it". It polls while
// it is open; everything it shows comes from the server's answer and is drawn as plain text.
Rectangle {
    id: root

    required property string incidentId
    // The contact sees this screen: nothing lies over it (see ReceivedSafetyAlert.onScreen).
    property bool onScreen: false

    // The contact closed the sheet; the host takes it away.
    signal closeRequested()

    color: AppColor.background

    ReceivedSafetyAlert {
        id: alert

        incidentId: root.incidentId
        onScreen: root.onScreen
    }

    component BodyText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.body
        color: AppColor.textPrimary
    }

    // A text button in the tint colour.
    component LinkButton: Text {
        id: link

        signal clicked()

        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        font.weight: Font.DemiBold
        color: AppColor.accent

        TapHandler {
            onTapped: link.clicked()
        }
    }

    Item {
        id: navigationBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44 + QMSpacing.s

        Text {
            anchors.centerIn: parent
            text: "QuillMere SOS"
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        LinkButton {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Schließen", "Close")
            onClicked: root.closeRequested()
        }
    }

    Flickable {
        id: scroller

        anchors.top: navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 2 * QMSpacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: content

            x: QMSpacing.xxl
            y: QMSpacing.xxl
            width: scroller.width - 2 * QMSpacing.xxl
            spacing: QMSpacing.xl

            BodyText {
                visible: text !== ""
                text: alert.displayName
                font.pixelSize: QMFont.largeTitle
                font.weight: Font.Bold
            }

            // Said only while the alert may still run: once it has ended or cannot be reached, that
            // it "remains active" would contradict the status line beneath.
            BodyText {
                objectName: "mutedNote"
                visible: !alert.failed
                text: Texts.featureText("Der Ton auf deinem Gerät ist aus. Die Sicherheitsmeldung der anderen Person bleibt aktiv.",
                                        "Sound on your device is muted. The other person's safety alert remains active.")
            }

            // The status block: the first case that holds.
            Column {
                width: parent.width
                spacing: QMSpacing.m

                BodyText {
                    visible: alert.failed
                    text: Texts.featureText("Die Meldung ist beendet, nicht freigegeben oder gerade nicht erreichbar.",
                                            "This alert has ended, is not shared with you, or cannot be reached.")
                }

                LinkButton {
                    visible: alert.failed
                    text: Texts.featureText("Erneut prüfen", "Try again")
                    onClicked: alert.retry()
                }

                BodyText {
                    visible: !alert.failed && alert.pending
                    text: Texts.featureText("SOS-Countdown läuft. Vor Ablauf wird kein Standort geteilt.",
                                            "SOS countdown in progress. Location is not shared until it ends.")
                }

                BodyText {
                    visible: !alert.failed && !alert.pending && alert.hasAnswer && alert.mapLink.toString() !== ""
                    text: Texts.featureText("Letzte Position · keine durchgehende Verfolgung garantiert",
                                            "Latest location · continuous tracking is not guaranteed")
                }

                LinkButton {
                    visible: !alert.failed && !alert.pending && alert.hasAnswer && alert.mapLink.toString() !== ""
                    text: Texts.featureText("Standort auf Karte öffnen", "Open location on map")
                    onClicked: alert.openMap()
                }

                BodyText {
                    visible: !alert.failed && !alert.pending && alert.hasAnswer && alert.mapLink.toString() === ""
                    text: Texts.featureText("Noch keine Position verfügbar.", "No location available yet.")
                }

                // Waiting for the first answer.
                QMActivityIndicator {
                    visible: !alert.failed && !alert.pending && !alert.hasAnswer
                }
            }

            // The answer block.
            Column {
                visible: !alert.failed && alert.hasAnswer
                width: parent.width
                spacing: QMSpacing.m

                CaretakerStatusView {
                    width: parent.width
                    incident: ({ caretakers: alert.caretakers.map(name => ({ label: name })) })
                }

                BodyText {
                    visible: alert.iAmCaring
                    text: Texts.featureText("Du hast „Ich kümmere mich“ gemeldet.", "You responded “I'm on it”.")
                    color: AppColor.accent
                }

                SafetyPrimaryStyle {
                    visible: !alert.iAmCaring
                    width: parent.width
                    enabled: !alert.busy
                    title: Texts.featureText("Ich kümmere mich", "I'm on it")
                    // Told to the sender at once, and it gives way to the note that it was: the
                    // frightened taps that took the rider's own countdown away from over it do not
                    // say it for the rider.
                    turnsInPlace: true
                    onClicked: alert.acknowledge()
                }
            }

            BodyText {
                text: Texts.featureText("Bei akuter Gefahr 112. QuillMere ersetzt keinen Rettungsdienst.",
                                        "In an emergency call local emergency services. QuillMere does not replace them.")
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }
    }
}
