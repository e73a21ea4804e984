pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Garage.Bluetooth

// A read-only look into a scooter's Bluetooth LE services: a warning notice, then by the
// inspector's stage a way to start a search, the devices found (those named like scooters, or all
// of them on request), the connection in progress, the characteristics of the connected device, or
// the failure. Whenever the screen disappears the connection is closed; a running search goes on.
Item {
    id: root

    // The engine the screen shows; its own, made with the screen, unless the host hands one in.
    property ScooterGattInspector inspector: ScooterGattInspector {}
    // The "show all Bluetooth devices" switch; off each time the screen is made.
    property bool showAllDevices: false
    // Shows the back button; the host pops the screen on `back`.
    property bool canGoBack: false

    signal back()

    readonly property int stage: root.inspector.stage

    implicitWidth: 390
    implicitHeight: 844

    onVisibleChanged: if (!root.visible) root.inspector.closeConnection()
    StackView.onRemoved: root.inspector.closeConnection()

    ScooterVisibleDevices {
        id: visibleDevices

        devices: root.inspector.devices
        showAllDevices: root.showAllDevices
    }

    component Busy: Row {
        id: busy

        required property string title

        padding: QMSpacing.m
        leftPadding: QMSpacing.l
        spacing: 10

        QMActivityIndicator {
            anchors.verticalCenter: parent.verticalCenter
            color: AppColor.accent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: busy.title
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.textSecondary
        }
    }

    component PlainAction: Text {
        id: action

        signal activated()

        leftPadding: QMSpacing.l
        rightPadding: QMSpacing.l
        topPadding: QMSpacing.s
        bottomPadding: QMSpacing.s
        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        color: AppColor.textSecondary

        Accessible.role: Accessible.Button
        Accessible.name: action.text
        Accessible.onPressAction: action.activated()

        TapHandler {
            onTapped: action.activated()
        }
    }

    QMBackdrop {
        anchors.fill: parent
    }

    Item {
        id: bar

        width: root.width
        height: 44 + QMSpacing.s

        Text {
            anchors.centerIn: parent
            width: root.width - 2 * 56
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: Texts.featureText("Roller verbinden (Beta)", "Connect scooter (Beta)")
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
            Accessible.role: Accessible.Heading
        }

        Item {
            objectName: "backButton"
            visible: root.canGoBack
            x: QMSpacing.s
            width: 44
            height: parent.height

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Zurück", "Back")
            Accessible.onPressAction: root.back()

            QMSymbol {
                anchors.centerIn: parent
                name: "chevron.right"
                rotation: 180
                size: QMFont.title3
                weight: Font.DemiBold
                color: AppColor.accent
            }

            TapHandler {
                onTapped: root.back()
            }
        }
    }

    Flickable {
        id: scroller

        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        contentHeight: column.implicitHeight + 2 * QMSpacing.m
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {
            active: true
        }

        Column {
            id: column

            y: QMSpacing.m
            width: scroller.width
            spacing: QMSpacing.m

            QMGroup {
                width: parent.width

                Text {
                    objectName: "notice"
                    padding: QMSpacing.m
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Experimentell: Für Xiaomi- und Ninebot-Roller gibt es kein offiziell veröffentlichtes Bluetooth-Protokoll. Diese Seite verbindet sich nur zum Testen mit deinem eigenen Roller und zeigt seine technischen Daten – es wird nichts gesendet oder verändert.",
                                            "Experimental: Xiaomi and Ninebot scooters have no officially published Bluetooth protocol. This page connects to your own scooter for testing only and shows its technical data – nothing is sent or changed.")
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }
            }

            QuillmerePrimaryButton {
                objectName: "startSearch"
                visible: root.stage === ScooterConnectStage.Idle
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                title: Texts.featureText("Suche starten", "Start search")
                onAction: root.inspector.startScan()
            }

            Column {
                objectName: "scanning"
                visible: root.stage === ScooterConnectStage.Scanning
                width: parent.width
                spacing: QMSpacing.m

                QMSectionHeader {
                    width: parent.width
                    title: Texts.featureText("Gefundene Geräte", "Devices found")
                }

                ScooterShowAllSwitch {
                    objectName: "showAllSwitch"
                    x: QMSpacing.l
                    width: parent.width - 2 * QMSpacing.l
                    title: Texts.featureText("Alle Bluetooth-Geräte anzeigen", "Show all Bluetooth devices")
                    checked: root.showAllDevices
                    onToggled: on => root.showAllDevices = on
                }

                Busy {
                    objectName: "searching"
                    visible: visibleDevices.count === 0
                    title: Texts.featureText("Suche läuft …", "Searching …")
                }

                QMGroup {
                    objectName: "deviceList"
                    visible: visibleDevices.count > 0
                    width: parent.width

                    Repeater {
                        model: visibleDevices

                        ScooterDeviceRow {
                            onPicked: identifier => root.inspector.connectTo(identifier)
                        }
                    }
                }

                PlainAction {
                    objectName: "stopSearch"
                    text: Texts.featureText("Suche beenden", "Stop search")
                    onActivated: root.inspector.stopScan()
                }
            }

            Busy {
                objectName: "connecting"
                visible: root.stage === ScooterConnectStage.Connecting
                title: Texts.featureText("Verbinde …", "Connecting …")
            }

            Column {
                objectName: "connected"
                visible: root.stage === ScooterConnectStage.Connected
                width: parent.width
                spacing: QMSpacing.m

                QMSectionHeader {
                    width: parent.width
                    title: Texts.featureText("Gefundene Dienste", "Services found")
                }

                Text {
                    objectName: "noServices"
                    visible: root.inspector.characteristics.count === 0
                    padding: QMSpacing.m
                    leftPadding: QMSpacing.l
                    textFormat: Text.PlainText
                    text: Texts.featureText("Keine Dienste gefunden.", "No services found.")
                    font.pixelSize: QMFont.body
                    color: AppColor.textSecondary
                }

                QMGroup {
                    objectName: "characteristicList"
                    visible: root.inspector.characteristics.count > 0
                    width: parent.width

                    Repeater {
                        model: root.inspector.characteristics

                        ScooterCharacteristicRow {}
                    }
                }

                PlainAction {
                    objectName: "disconnect"
                    text: Texts.featureText("Trennen", "Disconnect")
                    onActivated: root.inspector.closeConnection()
                }
            }

            Column {
                objectName: "failure"
                visible: root.stage === ScooterConnectStage.Error
                width: parent.width
                spacing: QMSpacing.m

                Text {
                    objectName: "errorMessage"
                    width: parent.width
                    padding: QMSpacing.m
                    leftPadding: QMSpacing.l
                    rightPadding: QMSpacing.l
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.inspector.errorMessage.length > 0 ? root.inspector.errorMessage
                                                                 : Texts.featureText("Unbekannter Fehler.", "Unknown error.")
                    font.pixelSize: QMFont.body
                    color: AppColor.errorText
                }

                QuillmerePrimaryButton {
                    objectName: "tryAgain"
                    x: QMSpacing.l
                    width: parent.width - 2 * QMSpacing.l
                    title: Texts.featureText("Erneut versuchen", "Try again")
                    onAction: root.inspector.startScan()
                }
            }
        }
    }
}
