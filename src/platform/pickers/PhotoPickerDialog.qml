pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs

// The platform's photo picker: a file dialog that offers pictures only. `picked` hands the chosen
// file's address to the caller, which loads it through PhotoPicker (C++) with its own limits.
//
//     PhotoPickerDialog { id: picker; title: "…"; filterName: "Pictures"; onPicked: url => model.pickAvatar(url) }
//     … picker.open()
FileDialog {
    id: root

    // The name of the picture filter, in the rider's language.
    required property string filterName

    signal picked(url file)

    fileMode: FileDialog.OpenFile
    nameFilters: [root.filterName + " (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"]
    onAccepted: root.picked(root.selectedFile)
}
