pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Stands in for the safety screens' countdown overlay until they are part of the app: it blocks
// everything below, shows the seconds left and offers the rider's "I am safe".
Rectangle {
    id: root

    // When the countdown ends.
    required property date endsAt
    // A fall started the countdown.
    property bool isFall: false

    // The rider is safe: the host ends the alert.
    signal cancel()

    // Seconds left as shown; the screen's own tick, which only redraws the number.
    property int secondsLeft: 0

    function updateSecondsLeft() {
        root.secondsLeft = Math.max(0, Math.ceil((root.endsAt.getTime() - Date.now()) / 1000));
    }

    color: AppColor.signal

    Component.onCompleted: root.updateSecondsLeft()

    Timer {
        interval: 250
        repeat: true
        running: true
        onTriggered: root.updateSecondsLeft()
    }

    MouseArea {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * QMSpacing.xxl
        spacing: QMSpacing.l

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.isFall ? Texts.featureText("Sturz erkannt", "Fall detected")
                              : Texts.featureText("SOS wird gesendet", "SOS is being sent")
            font.pixelSize: QMFont.title2
            font.weight: Font.Bold
            color: AppColor.onMedia
        }

        Text {
            objectName: "secondsLeft"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: root.secondsLeft
            font.pixelSize: QMFont.largeTitle * 2
            font.weight: Font.Black
            color: AppColor.onMedia
        }

        QuillmereSecondaryButton {
            width: parent.width
            title: Texts.featureText("Abbrechen, mir geht’s gut", "Cancel, I am safe")
            onAction: root.cancel()
        }
    }
}
