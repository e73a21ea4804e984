pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The bar that answers a chat request or a group invitation: the notice about `subject` over
// "Ablehnen" and "Annehmen", on the bar fill. Neither button waits for its call; each tap asks again.
Item {
    id: root

    // Who asks: the other rider's "@" handle, or the group's name.
    required property string subject

    signal accepted()
    signal declined()

    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: AppColor.barFill
    }

    Column {
        id: column

        width: root.width
        topPadding: QMSpacing.l
        bottomPadding: QMSpacing.l
        spacing: 10

        Text {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            text: Texts.localizedString("chat_request_decision_bar_text").arg(root.subject)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Row {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            spacing: 10

            QuillmereSecondaryButton {
                objectName: "declineButton"
                width: (parent.width - 10) / 2
                title: "Ablehnen"
                isDestructive: true
                onAction: root.declined()
            }

            QuillmerePrimaryButton {
                objectName: "acceptButton"
                width: (parent.width - 10) / 2
                title: "Annehmen"
                onAction: root.accepted()
            }
        }
    }
}
