pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// An invitation to a group: its name, who founded it, and the two answers.
Item {
    id: root

    required property string groupId
    required property string name
    required property string creatorName

    signal accepted(string groupId)
    signal declined(string groupId)

    implicitHeight: column.implicitHeight + 24

    Column {
        id: column

        x: QMSpacing.l
        y: 12
        width: root.width - 2 * QMSpacing.l
        spacing: 10

        Text {
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.subheadline
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            text: root.creatorName !== ""
                  ? Texts.featureText("@%1 lädt dich in diese Gruppe ein.", "@%1 invites you to this group.").arg(root.creatorName)
                  : Texts.featureText("Du bist in diese Gruppe eingeladen.", "You are invited to this group.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Row {
            width: parent.width
            spacing: 10

            QuillmereSecondaryButton {
                width: (parent.width - 10) / 2
                title: "Ablehnen"
                isDestructive: true
                onAction: root.declined(root.groupId)
            }

            QuillmerePrimaryButton {
                width: (parent.width - 10) / 2
                title: "Annehmen"
                onAction: root.accepted(root.groupId)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 0.5
        color: AppColor.separator
    }
}
