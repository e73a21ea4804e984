pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quillmere.Pickers

// The desktop's file dialog, for any kind of file. Where this machine cannot show it (see
// FileDialogSupport), open() tells the rider so in a short notice and emits `unavailable` instead of
// opening it; the screen goes on as after a cancelled pick. A choice a test scripted
// (FilePickerScript) answers open() in place of the dialog, as the dialog's Open would.
//
// Each open() shows a dialog of its own: Qt's dialog offers its last choice again as the next
// one's selection, with Open enabled and another file highlighted, so that one picker used for
// pictures and then for videos would hand over the earlier picture. Only the folder is kept.
//
//     FilePickerDialog { id: picker; title: "…"; nameFilters: ["Videos (*.mp4)"]; onPicked: file => model.load(file) }
//     … picker.open()
Item {
    id: root

    property string title
    // The filters the dialog offers, as "Name (*.ext *.ext)"; read as the dialog opens.
    property var nameFilters: []
    // FileDialog.OpenFile or FileDialog.OpenFiles.
    property int fileMode: FileDialog.OpenFile
    // The folder the dialog shows as it opens; the folder of the last dialog once one has closed
    // (empty: the dialog's own choice).
    property url currentFolder
    // The chosen file, and every chosen file of an OpenFiles dialog.
    readonly property alias selectedFile: chosen.file
    readonly property alias selectedFiles: chosen.files

    // The rider chose (selectedFile, selectedFiles); `picked` carries the first file.
    signal accepted()
    signal picked(url file)
    // The dialog could not be shown; the rider has been told.
    signal unavailable()

    function open() {
        const scripted = FileDialogSupport.takeScriptedChoice();
        if (scripted.length > 0) {
            // After open() has returned, as the dialog answers.
            Qt.callLater(() => root.choose(scripted[0], scripted));
            return;
        }
        if (!FileDialogSupport.canOpen()) {
            notice.open();
            root.unavailable();
            return;
        }
        const settings = {
            title: root.title,
            nameFilters: root.nameFilters,
            fileMode: root.fileMode
        };
        if (root.currentFolder.toString() !== "")
            settings.currentFolder = root.currentFolder;
        const dialog = dialogComponent.createObject(root, settings);
        if (dialog === null) {
            notice.open();
            root.unavailable();
            return;
        }
        dialog.open();
    }

    // The rider's choice, from the dialog or from a test's script.
    function choose(file, files) {
        chosen.file = file;
        chosen.files = files;
        root.accepted();
        root.picked(chosen.file);
    }

    visible: false

    QtObject {
        id: chosen

        property url file
        property var files: []
    }

    Component {
        id: dialogComponent

        FileDialog {
            id: dialog

            // Gone once it has closed; the next open() makes a new one.
            function finish() {
                root.currentFolder = dialog.currentFolder;
                dialog.destroy();
            }

            onAccepted: {
                const file = dialog.selectedFile;
                const files = dialog.selectedFiles;
                dialog.finish();
                root.choose(file, files);
            }
            onRejected: dialog.finish()
        }
    }

    Popup {
        id: notice

        objectName: "filePickerUnavailable"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 90 : 0
        width: parent ? Math.min(parent.width - 48, 420) : 320
        padding: 14
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onOpened: closing.restart()

        background: Rectangle {
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.9)
        }

        contentItem: Text {
            text: FileDialogSupport.unavailableText()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "white"
        }

        Timer {
            id: closing

            interval: 3200
            onTriggered: notice.close()
        }
    }
}
