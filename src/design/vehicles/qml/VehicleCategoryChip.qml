pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The chip of one vehicle category: the shared chip with the category's label.
QuillmereChip {
    id: root

    // The category's raw value ("MOPED").
    required property string category

    title: VehicleCategories.label(root.category)
    isOnDark: false

    Accessible.checkable: true
    Accessible.checked: root.isSelected
}
