pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// The inline title bar of a moderation screen, with a back button while the screen lies on a
// StackView above another one.
Item {
    id: root

    // The screen the bar belongs to (its StackView decides about the back button).
    required property Item page
    required property string title

    readonly property StackView stack: root.page.StackView.view

    implicitHeight: 52

    QMSymbol {
        objectName: "backButton"
        visible: root.stack !== null && root.page.StackView.index > 0
        x: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        rotation: 180
        size: QMFont.title3
        color: AppColor.paletteAccent

        TapHandler {
            onTapped: root.stack.pop()
        }
    }

    Text {
        objectName: "screenTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 2 * 56)
        elide: Text.ElideRight
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }
}
