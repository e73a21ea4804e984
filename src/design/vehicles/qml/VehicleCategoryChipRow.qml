pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The horizontally scrolling row of the six category chips and the coming-soon chip, shared by the
// single- and the multiple-choice row.
Flickable {
    id: root

    // Whether the chip of the category with this raw value shows as chosen.
    required property var isChosen
    // A tap on the chip of the category with this raw value.
    signal chipTapped(string category)

    implicitHeight: chips.implicitHeight
    contentWidth: chips.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips

        height: root.height
        spacing: QMSpacing.s

        Repeater {
            model: VehicleCategories.allCases

            VehicleCategoryChip {
                required property string modelData

                objectName: "chip_" + modelData
                anchors.verticalCenter: parent.verticalCenter
                category: modelData
                isSelected: root.isChosen(modelData)
                onAction: root.chipTapped(modelData)
            }
        }

        VehicleCategoryComingSoonChip {
            objectName: "comingSoonChip"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
