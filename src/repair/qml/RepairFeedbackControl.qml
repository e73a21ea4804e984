pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Repair

// The wrong-entry report of one card: the button, and below it the result or error text.
Column {
    id: root

    // The entry's id; empty disables the report.
    required property string entryId
    // The entry's error code, part of the report's reason.
    required property string errorCode
    readonly property RepairFeedbackModel model: feedback

    spacing: 6

    RepairFeedbackModel {
        id: feedback

        entryId: root.entryId
        errorCode: root.errorCode
    }

    Text {
        id: button

        objectName: "reportButton"
        width: Math.min(implicitWidth, root.width)
        text: feedback.reported ? Texts.featureText("Fehlercode gemeldet", "Error code reported")
                                : Texts.featureText("Falschen Fehlercode / Inhalt melden", "Report incorrect error code / content")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.footnote
        font.weight: Font.DemiBold
        color: feedback.canReport ? AppColor.accent : AppColor.textSecondary
        opacity: feedback.canReport || feedback.reported ? 1 : 0.5
        enabled: feedback.canReport

        Accessible.role: Accessible.Button
        Accessible.name: button.text
        Accessible.onPressAction: feedback.report()

        TapHandler {
            onTapped: feedback.report()
        }
    }

    Text {
        objectName: "reportMessage"
        width: root.width
        visible: feedback.message !== ""
        text: feedback.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }
}
