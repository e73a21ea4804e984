pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The chip of one vehicle category: a capsule with the category's label, on the brand gradient
// while selected and on the muted surface otherwise.
Item {
    id: root

    // The category's raw value ("MOPED").
    required property string category
    // Whether the chip shows as chosen.
    property bool isSelected: false

    // A tap anywhere on the capsule; the chip does not change its own selection.
    signal action()

    implicitWidth: label.implicitWidth + 2 * QMSpacing.m
    implicitHeight: label.implicitHeight + 14

    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppColor.surfaceMuted
        visible: !root.isSelected
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: BrandGradient {}
        visible: root.isSelected
    }

    Text {
        id: label

        anchors.centerIn: parent
        text: VehicleCategories.label(root.category)
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        font.weight: Font.DemiBold
        color: root.isSelected ? AppColor.onBrand : AppColor.textPrimary
    }

    TapHandler {
        onTapped: root.action()
    }
}
