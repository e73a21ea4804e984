pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Assistant

// The card above an empty conversation: what the assistant is for and, once the rider's status is
// loaded, the images and messages left.
Rectangle {
    id: root

    required property AiChatViewModel vm

    objectName: "intro"
    implicitHeight: lines.implicitHeight + 2 * QMSpacing.l
    radius: 14
    color: AppColor.card

    Column {
        id: lines

        x: QMSpacing.l
        y: QMSpacing.l
        width: parent.width - 2 * QMSpacing.l
        spacing: 6

        Text {
            width: parent.width
            text: Texts.featureText("Frag mich zu deinem Fahrzeug", "Ask me about your vehicle")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            text: Texts.featureText("Fehlersuche, Wartung, Technik und die App. Bei Sicherheitsthemen empfehle ich im Zweifel die Werkstatt.",
                                    "Troubleshooting, maintenance, tech and the app. For safety issues I recommend a workshop when in doubt.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            objectName: "imageCounter"
            visible: root.vm.hasStatus
            width: parent.width
            text: Texts.featureText("Bilddiagnose: noch %1 von 3 Bildern in diesem 3-Stunden-Fenster.",
                                    "Image diagnosis: %1 of 3 images left in this 3-hour window.")
                  .arg(String(root.vm.status.imagesLeft))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            objectName: "messageCounter"
            visible: root.vm.hasStatus
            width: parent.width
            text: Texts.featureText("Heute noch %1 Nachrichten.", "%1 messages left today.")
                  .arg(String(root.vm.status.messagesLeftToday))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }
    }
}
