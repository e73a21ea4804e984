pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Pickers

// The app's file picker, for any kind of file: a page over the whole window (FilePickerSheet) that
// takes every tap and key while it is open; Escape, the back key and "Abbrechen" close it without a
// choice. Where this machine cannot show it (see FileDialogSupport), open() tells the rider so in a
// short notice and emits `unavailable` instead of opening it; the screen goes on as after a cancelled
// pick. A choice a test scripted (FilePickerScript) answers open() in place of the picker, as its
// "Öffnen" would.
//
// Each open() starts without a choice: one picker used for pictures and then for videos must not
// hand over the earlier picture. Only the folder is kept.
//
//     FilePickerDialog { id: picker; title: "…"; nameFilters: ["Videos (*.mp4)"]; onPicked: file => model.load(file) }
//     … picker.open()
Item {
    id: root

    // What the picker chooses: one file, or several.
    enum FileMode { OpenFile, OpenFiles }

    property string title
    // The filters the picker offers, as "Name (*.ext *.ext)"; read as it opens.
    property var nameFilters: []
    // FilePickerDialog.OpenFile or FilePickerDialog.OpenFiles.
    property int fileMode: FilePickerDialog.OpenFile
    // The folder the picker shows as it opens; the folder it showed last once one has closed (empty:
    // the folder the app was started from).
    property url currentFolder
    // The chosen file, and every chosen file of an OpenFiles picker.
    readonly property alias selectedFile: chosen.file
    readonly property alias selectedFiles: chosen.files

    // The rider chose (selectedFile, selectedFiles); `picked` carries the first file.
    signal accepted()
    signal picked(url file)
    // The picker could not be shown; the rider has been told.
    signal unavailable()

    function open() {
        const scripted = FileDialogSupport.takeScriptedChoice();
        if (scripted.length > 0) {
            // After open() has returned, as the picker answers.
            Qt.callLater(() => root.choose(scripted[0], scripted));
            return;
        }
        if (!FileDialogSupport.canOpen()) {
            notice.open();
            root.unavailable();
            return;
        }
        // Loaded by its address, not named as a type: a machine that lacks a module the page imports
        // must still load the screens that hold a picker.
        const file = Qt.resolvedUrl("FilePickerSheet.qml");
        ScreenTypes.whenLoaded(page, file, () => root.showPicker(file));
    }

    function showPicker(file: url) {
        page.setSource(file, {
            title: root.title,
            nameFilters: root.nameFilters,
            multiple: root.fileMode === FilePickerDialog.OpenFiles,
            folder: FileListing.startFolder(root.currentFolder)
        });
        if (page.status !== Loader.Ready) {
            page.source = "";
            notice.open();
            root.unavailable();
            return;
        }
        sheet.keyboardBefore = root.Window.activeFocusItem;
        sheet.open();
    }

    // The rider's choice, from the picker or from a test's script.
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

    QMPopup {
        id: sheet

        // The choice made with "Öffnen", handed on once the page has gone.
        property var pending: null
        // What had the keyboard as the picker opened (a sheet's field, the sheet): it has it again
        // once the picker has gone, so that Escape and typing reach the screen the rider is back on.
        property Item keyboardBefore: null

        objectName: "filePicker"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: null

        contentItem: Loader {
            id: page

            focus: true
        }

        Connections {
            target: page.item

            function onChosen(file: url, files: var) {
                sheet.pending = { file: file, files: files };
                sheet.close();
            }

            function onCancelled() {
                sheet.close();
            }
        }

        onClosed: {
            if (sheet.keyboardBefore && sheet.keyboardBefore.visible)
                sheet.keyboardBefore.forceActiveFocus();
            sheet.keyboardBefore = null;
            const choice = sheet.pending;
            sheet.pending = null;
            if (page.item)
                root.currentFolder = page.item.folder;
            page.source = "";
            if (choice !== null)
                root.choose(choice.file, choice.files);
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
