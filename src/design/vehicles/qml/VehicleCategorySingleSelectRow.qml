pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Single choice of a vehicle category: a tap on a chip chooses its category; the chosen chip stays
// chosen when tapped again (a choice cannot be cleared).
VehicleCategoryChipRow {
    id: root

    // The chosen category's raw value. The row writes it on a tap, like a control's own value;
    // a caller that keeps the value elsewhere follows `chosen`.
    required property string selected
    // The category a tap chose.
    signal chosen(string category)

    isChosen: category => category === root.selected
    onChipTapped: category => {
        root.selected = category;
        root.chosen(category);
    }
}
