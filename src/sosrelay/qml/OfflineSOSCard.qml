pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.SosRelay

// The settings card of the offline SOS: sending the own SOS by Bluetooth without signal, passing on
// other riders' SOS, whether Bluetooth is usable, the limits of the method, the test-mode notice
// and the relay's last notice. It holds no state: everything comes from the relay. Takes no space
// while the relay is not available to the rider.
Item {
    id: root

    // The relay engine; the app's shared relay unless a test hands in its own.
    property QtObject relay: OfflineSOS

    implicitWidth: 390
    implicitHeight: root.relay.enabled ? card.implicitHeight : 0
    visible: root.relay.enabled

    FeatureCard {
        id: card

        width: root.width
        title: Texts.featureText("SOS ohne Empfang", "SOS without signal")
        beta: true

        Column {
            width: parent.width
            spacing: QMSpacing.m

            RelaySwitchRow {
                objectName: "sendSwitch"
                width: parent.width
                title: Texts.featureText("Offline-SOS nutzen", "Use offline SOS")
                checked: root.relay.sendEnabled
                enabled: !root.relay.busy
                onToggled: on => root.relay.setSwitches(on, root.relay.receiveEnabled)
            }

            Text {
                width: parent.width
                text: Texts.featureText("Nach dem Countdown kann dein verschlüsseltes SOS per Bluetooth an QuillMere-Geräte in der Nähe weitergegeben werden – auch an Android. Ein Gerät mit Internet übermittelt es an den Server. Richte dies vorher mit Internet ein.",
                                        "After the countdown, your encrypted SOS can be passed by Bluetooth to nearby QuillMere devices, including Android. A device with internet submits it to the server. Set this up beforehand with internet access.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            QMDivider {
                width: parent.width
            }

            RelaySwitchRow {
                objectName: "receiveSwitch"
                width: parent.width
                title: Texts.featureText("SOS anderer weiterleiten", "Pass on other users' SOS")
                checked: root.relay.receiveEnabled
                enabled: !root.relay.busy
                onToggled: on => root.relay.setSwitches(root.relay.sendEnabled, on)
            }

            Text {
                width: parent.width
                text: Texts.featureText("Empfangene Pakete bleiben verschlüsselt und werden höchstens 30 Minuten zwischengespeichert. Während einer Fahrt können sie auch per Bluetooth weitergegeben werden.",
                                        "Received packets stay encrypted and are stored for at most 30 minutes. During a ride, they can also be passed on by Bluetooth.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            Row {
                objectName: "bluetoothLine"
                width: parent.width
                spacing: QMSpacing.s
                visible: root.relay.sendEnabled || root.relay.receiveEnabled

                QMSymbol {
                    id: antenna

                    name: "antenna.radiowaves.left.and.right"
                    size: QMFont.footnote
                    color: bluetoothText.color
                }

                Text {
                    id: bluetoothText

                    width: parent.width - antenna.width - parent.spacing
                    text: root.relay.bluetoothReady
                          ? Texts.featureText("Bluetooth bereit", "Bluetooth ready")
                          : Texts.featureText("Bluetooth nicht bereit – Berechtigung und Bluetooth prüfen",
                                              "Bluetooth not ready – check permission and Bluetooth")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: root.relay.bluetoothReady ? AppColor.paletteAccent : AppColor.warningText
                }
            }

            Text {
                objectName: "caveat"
                width: parent.width
                visible: root.relay.sendEnabled || root.relay.receiveEnabled
                // What holds on this desktop build: it relays only while it runs with Bluetooth on.
                text: Texts.featureText("Andere Geräte erkennen dieses Gerät nur, solange QuillMere läuft und Bluetooth eingeschaltet ist. Die Zustellung ist nicht garantiert. Kein Ersatz für 112.",
                                        "Other phones discover this device only while QuillMere is running and Bluetooth is on. Delivery is not guaranteed. Not a replacement for emergency services.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                objectName: "testMode"
                width: parent.width
                visible: !root.relay.remoteSwitch
                text: Texts.featureText("Testbetrieb – noch nicht für alle Nutzer freigeschaltet.",
                                        "Test mode – not yet enabled for all users.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.paletteAccent
            }

            Text {
                objectName: "message"
                width: parent.width
                visible: root.relay.message !== ""
                text: root.relay.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.warningText
            }
        }
    }
}
