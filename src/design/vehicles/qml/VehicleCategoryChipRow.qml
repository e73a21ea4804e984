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

    // Scrolls just far enough that `chip` shows whole, with the gap to its neighbour.
    function reveal(chip: Item) {
        const left = chip.x - chips.spacing;
        const right = chip.x + chip.width + chips.spacing;
        const maxX = Math.max(0, root.contentWidth - root.width);
        if (left < root.contentX)
            root.contentX = Math.max(0, left);
        else if (right > root.contentX + root.width)
            root.contentX = Math.min(maxX, right - root.width);
    }

    // A choice made before the row was shown (a preset, a draft, the active vehicle) may name a chip
    // beyond the screen's edge: the first chosen chip is scrolled into view once the row has its width.
    function revealChosen() {
        for (let i = 0; i < chips.children.length; ++i) {
            const chip = chips.children[i];
            if (chip.isSelected === true && chip.width > 0) {
                root.reveal(chip);
                return;
            }
        }
    }

    onWidthChanged: Qt.callLater(root.revealChosen)
    Component.onCompleted: Qt.callLater(root.revealChosen)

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
                id: categoryChip

                required property string modelData

                objectName: "chip_" + modelData
                anchors.verticalCenter: parent.verticalCenter
                category: modelData
                isSelected: root.isChosen(modelData)
                onAction: root.chipTapped(modelData)
                onIsSelectedChanged: if (categoryChip.isSelected) root.reveal(categoryChip)
            }
        }

        VehicleCategoryComingSoonChip {
            objectName: "comingSoonChip"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
