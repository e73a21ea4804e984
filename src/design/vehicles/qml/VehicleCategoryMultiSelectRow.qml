pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Multiple choice of vehicle categories: a tap adds the chip's category to the selection or
// removes it; the selection may become empty or hold all six.
VehicleCategoryChipRow {
    id: root

    // The raw values of the chosen categories, in the categories' fixed order. The row writes it on
    // a tap, like a control's own value; a caller that keeps the value elsewhere follows `toggled`.
    required property var selected
    // The category a tap added or removed, and the selection after the tap.
    signal toggled(string category, var selection)

    isChosen: category => root.selected.indexOf(category) >= 0
    onChipTapped: category => {
        root.selected = VehicleCategories.toggled(root.selected, category);
        root.toggled(category, root.selected);
    }
}
