pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// While a ride is active: that it is, that safety keeps running in the background, "Finish" and
// the live detection check. Without a ride it says only that the last ride ended with the app, if
// it did, until the next ride starts; otherwise it shows nothing and takes no space.
Item {
    id: root

    readonly property bool rideActive: RideSafetyMonitor.rideActive
    readonly property bool interrupted: !root.rideActive && RideSafetyMonitor.rideInterrupted
    readonly property var check: RideSafetyMonitor.rideCheck

    visible: root.rideActive || root.interrupted
    implicitWidth: 320
    implicitHeight: root.rideActive ? column.implicitHeight + 2 * (QMSpacing.m + 2)
                                    : root.interrupted ? interruptedColumn.implicitHeight + 2 * (QMSpacing.m + 2) : 0

    // The tint lies on the card colour, not straight on the page: over the backdrop's brand glow
    // the two tints together would darken the captions and "Finish" below 4.5:1.
    Rectangle {
        objectName: "rideCardBase"
        anchors.fill: parent
        radius: QMRadius.l
        antialiasing: true
        color: AppColor.card

        Rectangle {
            anchors.fill: parent
            radius: QMRadius.l
            antialiasing: true
            color: Qt.rgba(AppColor.accent.r, AppColor.accent.g, AppColor.accent.b, 0.14)
        }
    }

    // The ride that ran when the app ended: nothing measured it after that.
    Column {
        id: interruptedColumn

        objectName: "interruptedRide"
        visible: root.interrupted
        x: QMSpacing.m + 2
        y: QMSpacing.m + 2
        width: root.width - 2 * (QMSpacing.m + 2)
        spacing: 2

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Fahrt beendet", "Ride ended")
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Deine letzte Fahrt endete, als die App beendet wurde. Sie wird nicht mehr überwacht und steht nicht in „Meine Fahrten“.",
                                    "Your last ride ended when the app was closed. It is no longer monitored and is not in My rides.")
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    Column {
        id: column

        visible: root.rideActive
        x: QMSpacing.m + 2
        y: QMSpacing.m + 2
        width: root.width - 2 * (QMSpacing.m + 2)
        spacing: QMSpacing.s + 2

        Row {
            width: parent.width
            spacing: QMSpacing.m

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                antialiasing: true
                color: AppColor.accent
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10 - finish.width - 2 * QMSpacing.m
                spacing: 2

                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: Texts.featureText("Fahrt aktiv", "Ride active")
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Sicherheitsfunktion läuft – auch im Hintergrund.",
                                            "Safety feature running – also in the background.")
                    font.pixelSize: QMFont.caption
                    color: AppColor.textSecondary
                }
            }

            Text {
                id: finish

                objectName: "finishRide"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: Texts.featureText("Beenden", "Finish")
                font.pixelSize: QMFont.body
                font.weight: Font.DemiBold
                color: AppColor.errorText

                Accessible.role: Accessible.Button
                Accessible.name: finish.text
                Accessible.onPressAction: RideSafetyMonitor.finishRide()

                // "Start ride" may come where the card was: a double tap does not start a new ride.
                // Nor do the frightened taps that took the SOS countdown or an alert away end the
                // ride and its fall detection.
                TapHandler {
                    onTapped: {
                        if (TapShield.continuesBurst())
                            return;
                        TapShield.holdNextTap();
                        RideSafetyMonitor.finishRide();
                    }
                }
            }
        }

        RideCheckPanel {
            visible: root.check && Object.keys(root.check).length > 0
            width: parent.width
            check: root.check || ({})
        }
    }
}
