pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One characteristic of the connected device: its UUID and its capabilities line with the last
// value. Not tappable. Rows after the first are preceded by a divider.
Column {
    id: root

    required property int index
    required property string characteristicUUID
    required property string capabilities

    QMDivider {
        visible: root.index > 0
        width: root.width
        inset: 58
    }

    Column {
        objectName: "characteristicRow"
        x: QMSpacing.m
        width: root.width - 2 * QMSpacing.m
        topPadding: QMSpacing.m
        bottomPadding: QMSpacing.m
        spacing: 2

        Text {
            width: parent.width
            text: root.characteristicUUID
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: QMFont.footnote
            color: AppColor.textPrimary
        }

        Text {
            objectName: "capabilities"
            width: parent.width
            text: root.capabilities
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }
}
