pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Pickers

// One entry of the file picker's list, filled from a folder list's roles: a folder or file symbol,
// the name on its own line and, smaller beneath it, the size and date ("1,5 MB · 16. Dez. 2026,
// 15:40"; a folder's date alone), each cut at the row's end, so the two never lie over each other.
// A chosen file is tinted and ticked; a folder leads on with a chevron. What a tap does is the
// list's.
//
//     FilePickerRow { fileName: …; fileUrl: …; fileIsDir: …; fileSize: …; fileModified: …; onTapped: … }
Item {
    id: row

    required property string fileName
    required property url fileUrl
    required property bool fileIsDir
    // Bytes (a number); for a folder unused.
    required property var fileSize
    // The last change, in local time; invalid: no date is shown.
    required property var fileModified
    // The rider has chosen this file.
    property bool chosen: false
    // The keyboard's current row.
    property bool highlighted: false

    signal tapped()
    signal doubleTapped()

    objectName: "filePickerRow_" + row.fileName
    implicitHeight: Math.max(tile.height, texts.implicitHeight) + 2 * QMSpacing.s

    Accessible.role: Accessible.ListItem
    Accessible.name: row.fileName + ", " + detailText.text
    Accessible.selectable: !row.fileIsDir
    Accessible.selected: row.chosen
    Accessible.onPressAction: row.tapped()

    Rectangle {
        anchors.fill: parent
        color: row.chosen ? Qt.rgba(AppColor.accent.r, AppColor.accent.g, AppColor.accent.b, 0.14) : AppColor.surfaceMuted
        visible: row.chosen || row.highlighted
    }

    Rectangle {
        id: tile

        x: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: QMRadius.s
        antialiasing: true
        color: Qt.rgba(AppColor.accent.r, AppColor.accent.g, AppColor.accent.b, 0.14)

        QMSymbol {
            anchors.centerIn: parent
            name: row.fileIsDir ? "folder" : "doc.text"
            size: 18
            weight: Font.Medium
            color: AppColor.accent
        }
    }

    Column {
        id: texts

        anchors.left: tile.right
        anchors.leftMargin: QMSpacing.m
        anchors.right: mark.left
        anchors.rightMargin: QMSpacing.s
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.fileName
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.textPrimary
        }

        Text {
            id: detailText

            objectName: "filePickerDetail"
            width: parent.width
            elide: Text.ElideRight
            text: FileListing.detail(row.fileSize, row.fileModified, row.fileIsDir)
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }
    }

    QMSymbol {
        id: mark

        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        name: row.fileIsDir ? "chevron.right" : "checkmark.circle.fill"
        size: row.fileIsDir ? 14 : 22
        weight: Font.DemiBold
        color: row.fileIsDir ? AppColor.textSecondary : AppColor.accent
        visible: row.fileIsDir || row.chosen
    }

    TapHandler {
        onTapped: row.tapped()
        onDoubleTapped: row.doubleTapped()
    }
}
