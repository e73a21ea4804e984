pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quillmere.Design
import Quillmere.Safety

// The full-screen countdown before the contacts are alerted: the cause, the seconds left in a
// shrinking ring, whether the server has the alert yet, and one large "I am safe". It takes every
// touch and cannot be swiped away; the host removes it when the countdown ends.
Rectangle {
    id: root

    // When the countdown ends.
    required property date endsAt
    // A fall started the countdown.
    property bool isFall: false
    // The ride monitor's delivery state: "", "PENDING", "RETRYING" or "CONFIRMED".
    property string delivery: ""
    // The alarm cannot be heard on this device: the rider must not count on it.
    property bool alarmSilent: false
    // The countdown's length as the overlay first saw it; set once when it appears.
    property real totalSeconds: 0
    // The time of the ring's last redraw (every 0.25 s).
    property real now: Date.now()

    // The rider is safe: the host ends the alert.
    signal cancel()

    readonly property real fraction: SosTexts.ringFraction(root.endsAt.getTime(), root.now, root.totalSeconds)
    readonly property var deliveryLine: SosTexts.deliveryLine(root.delivery)

    Component.onCompleted: {
        root.now = Date.now();
        root.totalSeconds = SosTexts.totalSeconds(root.endsAt.getTime(), root.now);
    }

    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0.227, 0.043, 0.071, 1) }
        GradientStop { position: 1; color: Qt.rgba(0.071, 0.020, 0.039, 1) }
    }

    Timer {
        interval: 250
        repeat: true
        running: true
        onTriggered: root.now = Date.now()
    }

    // Nothing beneath reacts, to a tap or a key, while the overlay is up.
    QMCover {
        anchors.fill: parent
    }

    Column {
        id: top

        x: QMSpacing.xxl
        y: QMSpacing.xxl + 40
        width: root.width - 2 * QMSpacing.xxl
        spacing: 12

        Text {
            objectName: "countdownTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: SosTexts.countdownTitle(root.isFall)
            font.pixelSize: QMFont.title2
            font.weight: Font.Bold
            color: "white"
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Deine Notfallkontakte werden benachrichtigt in", "Your emergency contacts will be notified in")
            font.pixelSize: QMFont.body
            color: Qt.rgba(1, 1, 1, 0.8)
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 220

            Shape {
                anchors.fill: parent
                antialiasing: true

                ShapePath {
                    strokeWidth: 8
                    strokeColor: Qt.rgba(1, 1, 1, 0.14)
                    fillColor: "transparent"

                    PathAngleArc {
                        centerX: 110
                        centerY: 110
                        radiusX: 106
                        radiusY: 106
                        startAngle: 0
                        sweepAngle: 360
                    }
                }

                ShapePath {
                    strokeWidth: root.fraction > 0 ? 8 : 0
                    strokeColor: "white"
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap

                    PathAngleArc {
                        centerX: 110
                        centerY: 110
                        radiusX: 106
                        radiusY: 106
                        startAngle: -90
                        sweepAngle: 360 * root.fraction
                    }
                }
            }

            Text {
                objectName: "secondsLeft"
                anchors.centerIn: parent
                text: SosTexts.secondsLeft(root.endsAt.getTime(), root.now)
                textFormat: Text.PlainText
                font.pixelSize: 96
                font.weight: Font.Black
                color: "white"
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: Texts.featureText("Sekunden", "seconds")
            font.pixelSize: QMFont.headline
            color: Qt.rgba(1, 1, 1, 0.8)
        }

        Text {
            objectName: "deliveryLine"
            width: parent.width
            visible: root.deliveryLine.text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.deliveryLine.text
            font.pixelSize: QMFont.subheadline
            color: root.deliveryLine.tone === "confirmed" ? Qt.rgba(0.72, 0.96, 0.75, 1)
                 : root.deliveryLine.tone === "retrying" ? Qt.rgba(1.0, 0.82, 0.48, 1)
                 : Qt.rgba(1, 1, 1, 0.8)
        }

        Text {
            objectName: "alarmSilentLine"
            visible: root.alarmSilent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Kein Alarmton: Dieses Gerät kann gerade keinen Ton abspielen.",
                                    "No alarm sound: this device cannot play sound right now.")
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: Qt.rgba(1.0, 0.82, 0.48, 1)
        }
    }

    Rectangle {
        id: cancelButton

        objectName: "cancelButton"
        x: QMSpacing.xxl
        width: root.width - 2 * QMSpacing.xxl
        height: Math.max(132, cancelLabel.implicitHeight + 2 * QMSpacing.l)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QMSpacing.xxl
        radius: 28
        antialiasing: true
        color: "white"
        opacity: cancelTap.pressed ? 0.85 : 1

        Accessible.role: Accessible.Button
        Accessible.name: Texts.featureText("Abbrechen, mir geht’s gut", "Cancel, I am safe")
        Accessible.onPressAction: root.cancel()

        Column {
            id: cancelLabel

            anchors.centerIn: parent
            width: parent.width - 2 * QMSpacing.l
            spacing: 4

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 20
                text: Texts.featureText("ABBRECHEN", "CANCEL")
                font.pixelSize: 34
                font.weight: Font.Black
                color: Qt.rgba(0.165, 0.027, 0.027, 1)
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: Texts.featureText("Mir geht’s gut", "I am safe")
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: Qt.rgba(0.165, 0.027, 0.027, 1)
            }
        }

        TapHandler {
            id: cancelTap

            onTapped: root.cancel()
        }
    }
}
