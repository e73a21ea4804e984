pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// "My rides": the live speedometer, then the rides kept on this device with distance, duration
// and speeds, and one button that deletes them all.
SafetyPage {
    id: root

    title: Texts.featureText("Meine Fahrten", "My rides")
    contentPadding: 0

    RideLogModel {
        id: rides
    }

    QMSectionHeader {
        width: parent.width
        title: Texts.featureText("Geschwindigkeit", "Speed")
    }

    SpeedometerView {
        width: parent.width
    }

    Text {
        objectName: "emptyRideLog"
        visible: rides.count === 0
        x: QMSpacing.l
        width: parent.width - 2 * QMSpacing.l
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Noch keine Fahrt aufgezeichnet. Starte eine Fahrt unter „Fahrt & Sturzerkennung“. Strecke und Geschwindigkeit werden nur auf deinem Gerät gespeichert.",
                                "No ride recorded yet. Start a ride under “Ride & fall detection”. Distance and speed are stored on your device only.")
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    QMSectionHeader {
        visible: rides.count > 0
        width: parent.width
        title: Texts.featureText("Letzte Fahrten", "Recent rides")
    }

    QMGroup {
        visible: rides.count > 0
        width: parent.width

        Repeater {
            model: rides

            Column {
                id: row

                required property int index
                required property string distanceLine
                required property string speedLine
                required property string startedLine

                QMDivider {
                    visible: row.index > 0
                    width: row.width
                    inset: 58
                }

                Column {
                    x: QMSpacing.l
                    width: row.width - 2 * QMSpacing.l
                    topPadding: QMSpacing.m
                    bottomPadding: QMSpacing.m
                    spacing: 2

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.distanceLine
                        font.pixelSize: QMFont.headline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: row.speedLine
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.startedLine
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }
            }
        }
    }

    Text {
        objectName: "deleteAllRides"
        visible: rides.count > 0
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: QMSpacing.l
        bottomPadding: QMSpacing.l
        textFormat: Text.PlainText
        text: Texts.featureText("Alle löschen", "Delete all")
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary

        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: rides.clear()

        TapHandler {
            onTapped: rides.clear()
        }
    }
}
