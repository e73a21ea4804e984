pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The privacy and terms links of a status dictionary, side by side; only secure web addresses are
// offered, and without any the row is empty.
Row {
    id: root

    // The status dictionary ("privacyUrl", "termsUrl").
    required property var dictionary

    spacing: 22

    Repeater {
        model: SafetyRules.legalLinks(root.dictionary)

        Text {
            id: link

            required property var modelData

            textFormat: Text.PlainText
            text: link.modelData.title
            font.pixelSize: QMFont.caption
            font.underline: true
            color: AppColor.textSecondary

            Accessible.role: Accessible.Link
            Accessible.name: link.text
            Accessible.onPressAction: SafetyRules.openLink(link.modelData.url)

            TapHandler {
                onTapped: SafetyRules.openLink(link.modelData.url)
            }
        }
    }
}
