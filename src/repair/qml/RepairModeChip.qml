pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One chip of the repair tab's mode switch: the symbol and the label side by side in a capsule, on
// the brand gradient while selected and on the neutral surface otherwise.
Item {
    id: root

    // The label, in the device language.
    required property string title
    // The symbol's name.
    required property string symbol
    // The chip shows the mode on screen.
    property bool isSelected: false

    signal tapped()

    implicitHeight: Math.max(40, content.implicitHeight + QMSpacing.s * 2)

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        visible: !root.isSelected
        color: AppColor.surface
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        visible: root.isSelected
        gradient: BrandGradient {}
    }

    Row {
        id: content

        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 12)
        spacing: 6

        QMSymbol {
            id: icon

            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: QMFont.subheadline
            weight: Font.DemiBold
            color: root.isSelected ? AppColor.onBrand : AppColor.textPrimary
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 12 - icon.width - 6)
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: QMFont.footnote * 0.8
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: root.isSelected ? AppColor.onBrand : AppColor.textPrimary
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
