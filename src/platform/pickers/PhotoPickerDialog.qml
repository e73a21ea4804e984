pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Pickers

// The platform's photo picker: a file picker that offers pictures only. `picked` hands the chosen
// file's address to the caller, which loads it through PhotoPicker (C++) with its own limits. Where
// the picker cannot be shown the rider is told so (see FilePickerDialog).
//
//     PhotoPickerDialog { id: picker; title: "…"; filterName: "Pictures"; onPicked: url => model.pickAvatar(url) }
//     … picker.open()
FilePickerDialog {
    id: root

    // The name of the picture filter, in the rider's language.
    required property string filterName

    nameFilters: [root.filterName + " (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"]
}
