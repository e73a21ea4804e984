pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One entry of the administrator's inbox: who wrote it and in which category, when, the text, the
// sending device, and the status changes still open to it.
QMCard {
    id: root

    // The entry's fields: id, user, text, category, platform, appVersion, createdAt, status.
    required property var entry
    // The category as the chips name it.
    required property string categoryLabel
    // The creation time as the rider's locale writes it.
    required property string createdAtText

    // The administrator chose a new status ("READ" or "ARCHIVED").
    signal statusRequested(status: string)

    readonly property bool isNew: root.entry.status === "NEW"

    function headerText(): string {
        const entry = Texts.localizedString("feedback_card_header");
        return entry === "feedback_card_header" ? root.entry.user + " · " + root.categoryLabel
                                                : entry.arg(root.entry.user).arg(root.categoryLabel);
    }

    padding: QMSpacing.l
    implicitHeight: lines.implicitHeight + 2 * padding

    Column {
        id: lines

        width: parent.width
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, time.implicitHeight)

            Text {
                id: header

                objectName: "cardHeader"
                width: parent.width - time.implicitWidth - QMSpacing.s
                text: root.headerText()
                textFormat: Text.PlainText
                // An address is one long word: it breaks where it must, and the category stays in sight.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                color: root.isNew ? AppColor.accent : AppColor.textSecondary
            }

            Text {
                id: time

                anchors.right: parent.right
                anchors.baseline: header.baseline
                text: root.createdAtText
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }

        Text {
            width: parent.width
            text: root.entry.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.body
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            text: (root.entry.platform + " " + root.entry.appVersion).trim()
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }

        Row {
            spacing: QMSpacing.m

            Text {
                objectName: "markReadButton"
                visible: root.isNew
                text: Texts.featureText("Gelesen", "Mark read")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                color: AppColor.accent
                Accessible.role: Accessible.Button
                Accessible.name: text

                TapHandler {
                    onTapped: root.statusRequested("READ")
                }
            }

            Text {
                objectName: "archiveButton"
                text: Texts.featureText("Archivieren", "Archive")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
                Accessible.role: Accessible.Button
                Accessible.name: text

                TapHandler {
                    onTapped: root.statusRequested("ARCHIVED")
                }
            }
        }
    }
}
