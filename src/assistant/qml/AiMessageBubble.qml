pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One message of the conversation: the rider's on the accent colour at the trailing edge, every
// other role as the assistant's on the card colour at the leading edge, with a read-aloud button
// once `canSpeak`.
Item {
    id: root

    required property string text
    required property bool fromRider
    // Answers can be read aloud (the rider's status is loaded).
    property bool canSpeak: false

    signal speakRequested(string text)

    readonly property real maxBubbleWidth: root.width - 2 * QMSpacing.l - 40

    implicitHeight: bubble.height

    Rectangle {
        id: bubble

        objectName: root.fromRider ? "riderBubble" : "assistantBubble"
        x: root.fromRider ? root.width - QMSpacing.l - width : QMSpacing.l
        width: Math.min(root.maxBubbleWidth, Math.max(body.implicitWidth, speaker.visible ? speaker.width : 0) + 28)
        height: content.implicitHeight + 20
        radius: 16
        color: root.fromRider ? AppColor.accent : AppColor.card

        Column {
            id: content

            x: 14
            y: 10
            width: bubble.width - 28
            spacing: 6

            Text {
                id: body

                width: Math.min(implicitWidth, root.maxBubbleWidth - 28)
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.body
                color: root.fromRider ? AppColor.onAccent : AppColor.textPrimary
            }

            Item {
                id: speaker

                objectName: "readAloudButton"
                visible: !root.fromRider && root.canSpeak
                width: 24
                height: 20

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Vorlesen", "Read aloud")
                Accessible.onPressAction: root.speakRequested(root.text)

                QMSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "speaker.wave.2"
                    size: 14
                    color: AppColor.textSecondary
                }

                TapHandler {
                    onTapped: root.speakRequested(root.text)
                }
            }
        }
    }
}
