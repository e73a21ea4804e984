pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quillmere.Design
import Quillmere.Safety

// The round SOS button: held for 3 s it triggers, tapped it asks for confirmation. While enabled
// its red disc glows and breathes; disabled it is neutral and ignores touches, and its words turn
// to the secondary text colour, which reads on the neutral disc where white would leave it blank.
Item {
    id: root

    // The button reacts to touches and shows the red disc.
    required property bool enabled
    // The hold reached 3 s.
    signal triggered()
    // A short tap (or the accessibility action): confirm first.
    signal tapToConfirm()

    readonly property real circle: 196
    // Drives the glow's pulse.
    property bool breathing: false

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    SosHoldController {
        id: hold

        enabled: root.enabled
        onTriggered: root.triggered()
        onTapped: root.tapToConfirm()
    }

    Column {
        id: column

        width: root.width
        spacing: 10

        Item {
            id: disc

            objectName: "sosCircle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.circle
            height: root.circle

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("SOS – 3 Sekunden halten oder antippen und bestätigen",
                                               "SOS – hold for 3 seconds or tap and confirm")
            Accessible.onPressAction: hold.activate()

            // The glow, only while enabled.
            Rectangle {
                anchors.fill: parent
                visible: root.enabled
                radius: width / 2
                color: AppColor.signal
                opacity: root.breathing ? 0.26 : 0.08

                Behavior on opacity {
                    NumberAnimation { duration: 1800; easing.type: Easing.InOutQuad }
                }
            }

            // The track: a ring rather than a Shape, which the software renderer would paint over
            // the page's header once the card is scrolled wholly out of view.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                antialiasing: true
                color: "transparent"
                border.width: 10
                border.color: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.18)
            }

            // The progress ring, drawn only while a finger holds the button and so in view.
            Shape {
                anchors.fill: parent
                antialiasing: true

                // From twelve o'clock clockwise.
                ShapePath {
                    strokeWidth: hold.progress > 0 ? 10 : 0
                    strokeColor: AppColor.textPrimary
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap

                    PathAngleArc {
                        centerX: root.circle / 2
                        centerY: root.circle / 2
                        radiusX: root.circle / 2 - 5
                        radiusY: root.circle / 2 - 5
                        startAngle: -90
                        sweepAngle: 360 * hold.progress
                    }
                }
            }

            Rectangle {
                id: face

                anchors.fill: parent
                anchors.margins: 18
                radius: width / 2
                antialiasing: true
                color: SafetyRules.neutralSurface(AppColor.dark, AppColor.paletteName)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, root.enabled ? 0.28 : 0.08)
                scale: hold.progress > 0 ? 0.95 : 1

                Behavior on scale {
                    SpringAnimation { spring: 4; damping: 0.3 }
                }

                // The red disc of an enabled button.
                Rectangle {
                    anchors.fill: parent
                    visible: root.enabled
                    radius: width / 2
                    antialiasing: true
                    gradient: SignalGradient {}
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 2

                    Text {
                        objectName: "sosLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "SOS"
                        textFormat: Text.PlainText
                        font.pixelSize: 44
                        font.weight: Font.Black
                        color: root.enabled ? "white" : AppColor.textSecondary
                    }

                    Text {
                        objectName: "holdLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: hold.label
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        color: root.enabled ? Qt.rgba(1, 1, 1, 0.85) : AppColor.textSecondary
                    }
                }
            }

            // The whole circle takes touches.
            MouseArea {
                anchors.fill: parent
                enabled: true
                containmentMask: face
                onPressed: hold.press()
                onPositionChanged: hold.press()
                onReleased: hold.release()
                onCanceled: hold.release()
            }
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("3 Sekunden gedrückt halten – oder antippen und bestätigen.",
                                    "Hold for 3 seconds – or tap and confirm.")
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }
    }

    Timer {
        interval: 1800
        repeat: true
        running: root.enabled && root.visible
        onTriggered: root.breathing = !root.breathing
    }
}
