pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Pickers

// The file picker's page, as wide as a phone: "Abbrechen" and "Öffnen" on top, the title, the folder's
// path with the way up one folder, the filters when there is more than one, then the folder's
// entries, folders first, each on two lines (the name; the size and the date) so that nothing lies
// over anything at any width. A tap on a folder opens it; a tap on a file chooses it (or, with
// `multiple`, adds it to the files chosen or takes it out again); a double tap or Enter on a file
// opens it at once where one file is wanted. Hidden files are never listed.
//
//     FilePickerSheet { title: "…"; nameFilters: ["Pictures (*.jpg *.png)"]; folder: start; onChosen: (file, files) => … }
FocusScope {
    id: root

    // Shown in the header, in the rider's language.
    property string title
    // The filters on offer, as "Name (*.ext *.ext)" or as bare patterns; none lists every file.
    property var nameFilters: []
    // Several files may be chosen; otherwise one.
    property bool multiple: false
    // The folder shown; the rider's moves change it.
    property url folder

    // The files chosen, in the order they were tapped; only files the list shows.
    property var selection: []
    // The filter in force, an index into `nameFilters`.
    property int filterIndex: 0

    readonly property bool folderReadable: FileListing.readable(root.folder)
    readonly property url parentFolder: FileListing.parentFolder(root.folder)

    // "Öffnen": `file` is the first of `files`.
    signal chosen(url file, var files)
    // "Abbrechen".
    signal cancelled()

    // The patterns of a filter: "Pictures (*.jpg *.png)" gives *.jpg and *.png.
    function patterns(filter: string): var {
        const inner = /\(([^)]*)\)/.exec(filter);
        return (inner ? inner[1] : filter).split(/\s+/).filter(pattern => pattern.length > 0);
    }

    // The name a filter shows in its chip: "Pictures (*.jpg *.png)" gives "Pictures".
    function filterName(filter: string): string {
        const cut = filter.indexOf("(");
        return cut > 0 ? filter.substring(0, cut).trim() : filter;
    }

    function isChosen(file: url): bool {
        const key = file.toString();
        return root.selection.some(chosenFile => chosenFile.toString() === key);
    }

    function choose(file: url) {
        if (!root.multiple)
            root.selection = [file];
        else if (root.isChosen(file))
            root.selection = root.selection.filter(chosenFile => chosenFile.toString() !== file.toString());
        else
            root.selection = root.selection.concat([file]);
    }

    // Enter on a row: a folder opens, a file is chosen (and opened where one file is wanted).
    function activate(row) {
        if (!row)
            return;
        if (row.fileIsDir) {
            root.folder = row.fileUrl;
            return;
        }
        root.choose(row.fileUrl);
        if (!root.multiple)
            root.open();
    }

    function open() {
        // A copy: the caller keeps the list after this page has gone.
        const files = Array.from(root.selection);
        if (files.length > 0)
            root.chosen(files[0], files);
    }

    // Moving elsewhere or changing the filter hides what was chosen: it is let go, so that "Öffnen"
    // never hands on a file the rider no longer sees.
    onFolderChanged: root.selection = []
    onFilterIndexChanged: root.selection = []

    // The list takes the keys as the page opens.
    focus: true
    // A phone's back key goes back out of the picker (Escape closes the popup around it).
    Keys.onBackPressed: root.cancelled()

    Rectangle {
        anchors.fill: parent
        color: AppColor.background
    }

    // Folders first, hidden entries never, names matched with letter case aside (a camera names its
    // pictures "IMG_0001.JPG"). When the folder's entries change, rows come and go one by one, so the
    // list keeps its place and the row under the finger.
    FolderEntries {
        id: entries

        // An unreadable folder is never handed to the model: it keeps showing nothing.
        folder: root.folderReadable ? root.folder : ""
        nameFilters: root.nameFilters.length > 0 ? root.patterns(root.nameFilters[Math.min(root.filterIndex, root.nameFilters.length - 1)]) : []
    }

    Column {
        id: header

        width: parent.width
        topPadding: QMSpacing.m
        spacing: QMSpacing.s

        Item {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            height: Math.max(cancelButton.implicitHeight, openButton.implicitHeight)

            Text {
                id: cancelButton

                objectName: "filePickerCancel"
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Abbrechen", "Cancel")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.body
                // A button the rider can always take, in the tint as the other sheets' "Abbrechen".
                color: AppColor.paletteAccent

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.cancelled()

                TapHandler {
                    onTapped: root.cancelled()
                }
            }

            Text {
                id: openButton

                objectName: "filePickerOpen"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.selection.length > 0
                text: Texts.featureText("Öffnen", "Open")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: enabled ? AppColor.paletteAccent : AppColor.textSecondary
                opacity: enabled ? 1 : 0.6

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.open()

                TapHandler {
                    onTapped: root.open()
                }
            }
        }

        // On a line of its own: a German title beside both buttons would be cut on a narrow phone.
        Text {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            elide: Text.ElideRight
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: QMFont.title3
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Item {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            height: upButton.height

            Rectangle {
                id: upButton

                objectName: "filePickerUp"
                width: 36
                height: 36
                radius: QMRadius.s
                antialiasing: true
                enabled: root.parentFolder.toString() !== ""
                opacity: enabled ? 1 : 0.4
                color: AppColor.surfaceMuted

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Übergeordneter Ordner", "Enclosing folder")
                Accessible.onPressAction: root.folder = root.parentFolder

                QMSymbol {
                    anchors.centerIn: parent
                    name: "chevron.up"
                    size: 17
                    weight: Font.DemiBold
                    color: AppColor.paletteAccent
                }

                TapHandler {
                    onTapped: root.folder = root.parentFolder
                }
            }

            Text {
                objectName: "filePickerPath"
                anchors.left: upButton.right
                anchors.leftMargin: QMSpacing.m
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                text: FileListing.path(root.folder)
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }
        }

        Flow {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            spacing: QMSpacing.s
            visible: root.nameFilters.length > 1

            Repeater {
                model: root.nameFilters.length > 1 ? root.nameFilters : []

                QuillmereChip {
                    required property string modelData
                    required property int index

                    objectName: "filePickerFilter" + index
                    title: root.filterName(modelData)
                    isSelected: root.filterIndex === index
                    onAction: root.filterIndex = index
                }
            }
        }

        QMDivider {
            width: parent.width
        }
    }

    ListView {
        id: list

        // Set by the arrow keys: only then does the row they reach show it.
        property bool keyed: false

        objectName: "filePickerList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        focus: true
        visible: root.folderReadable
        model: entries
        boundsBehavior: Flickable.StopAtBounds

        Keys.onUpPressed: event => { list.keyed = true; event.accepted = false; }
        Keys.onDownPressed: event => { list.keyed = true; event.accepted = false; }
        Keys.onReturnPressed: root.activate(list.currentItem)
        Keys.onEnterPressed: root.activate(list.currentItem)

        delegate: FilePickerRow {
            id: row

            required property int index

            width: ListView.view.width
            chosen: !row.fileIsDir && root.isChosen(row.fileUrl)
            highlighted: list.keyed && list.activeFocus && row.ListView.isCurrentItem
            onTapped: {
                list.currentIndex = row.index;
                if (row.fileIsDir)
                    root.folder = row.fileUrl;
                else
                    root.choose(row.fileUrl);
            }
            onDoubleTapped: if (!row.fileIsDir && !root.multiple) root.open()
        }
    }

    Text {
        objectName: "filePickerEmpty"
        anchors.top: header.bottom
        anchors.topMargin: QMSpacing.xxl
        x: QMSpacing.l
        width: parent.width - 2 * QMSpacing.l
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !root.folderReadable || (entries.ready && entries.count === 0)
        text: !root.folderReadable ? Texts.featureText("Dieser Ordner kann nicht gelesen werden.", "This folder cannot be read.")
                                   : Texts.featureText("In diesem Ordner gibt es keine passenden Dateien.",
                                                       "This folder holds no matching files.")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.subheadline
        color: AppColor.textSecondary
    }
}
