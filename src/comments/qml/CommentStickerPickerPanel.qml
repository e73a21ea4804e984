import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.Comments

// The sticker picker inside the comment sheet: GIF service stickers found by a search text and
// paged by 24, or the rider's own stickers with a button that makes one from a photo. A chosen or
// new sticker goes to `picked`; the panel neither sends nor closes.
//
// (Without "pragma ComponentBehavior: Bound": its delegates and inline components reach this
// file's ids, which Qt 6.4 refuses for bound components.)
Column {
    id: root

    // The picker's state; a new one each time the panel is shown.
    property CommentStickerPicker picker: CommentStickerPicker {}

    // A sticker was chosen; its title is "Sticker".
    signal picked(string id, string title)

    padding: QMSpacing.m
    spacing: QMSpacing.s

    Component.onCompleted: root.picker.start()

    Connections {
        target: root.picker

        function onPicked(id: string, title: string) {
            root.picked(id, title);
        }
    }

    Row {
        objectName: "sourceSwitch"
        spacing: 0
        enabled: !root.picker.busy
        opacity: enabled ? 1 : 0.5

        Repeater {
            model: [{ own: false, label: Texts.localizedString("GIPHY") },
                    { own: true, label: Texts.featureText("Eigene", "My stickers") }]

            delegate: Rectangle {
                id: segment

                required property var modelData

                width: (root.width - 2 * root.padding) / 2
                height: 30
                radius: QMRadius.s
                color: root.picker.own === segment.modelData.own ? AppColor.accent : AppColor.surfaceMuted

                Text {
                    anchors.centerIn: parent
                    text: segment.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: root.picker.own === segment.modelData.own ? AppColor.onAccent : AppColor.textPrimary
                }

                TapHandler {
                    onTapped: root.picker.own = segment.modelData.own
                }
            }
        }
    }

    Text {
        objectName: "createFromPhoto"
        visible: root.picker.own
        text: Texts.featureText("Bild als Sticker erstellen", "Create sticker from photo")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: root.picker.busy ? AppColor.textSecondary : AppColor.accent

        TapHandler {
            enabled: !root.picker.busy
            onTapped: photoDialog.open()
        }
    }

    Row {
        visible: !root.picker.own
        spacing: QMSpacing.s

        QuillmereTextField {
            id: search

            objectName: "searchField"
            width: root.width - 2 * root.padding - searchButton.width - QMSpacing.s
            placeholderText: Texts.featureText("Sticker suchen", "Search stickers")
            text: root.picker.query
            onTextEdited: root.picker.query = text
            onAccepted: root.picker.load(false)
        }

        Text {
            id: searchButton

            objectName: "searchButton"
            anchors.verticalCenter: search.verticalCenter
            text: Texts.featureText("Suchen", "Search")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: root.picker.busy ? AppColor.textSecondary : AppColor.accent

            TapHandler {
                enabled: !root.picker.busy
                onTapped: root.picker.load(false)
            }
        }
    }

    QMActivityIndicator {
        visible: root.picker.busy
        color: AppColor.accent
    }

    Column {
        visible: root.picker.error !== ""
        width: root.width - 2 * root.padding
        spacing: QMSpacing.xs

        Text {
            objectName: "pickerError"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.picker.error
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            // A key of its own: the shared "Erneut versuchen" reads "Try again" in English.
            text: Texts.localizedString("sticker_picker_retry")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.accent

            TapHandler {
                onTapped: root.picker.load(false)
            }
        }
    }

    GridView {
        id: grid

        objectName: "stickerGrid"
        width: root.width - 2 * root.padding
        height: Math.min(200, contentHeight)
        cellWidth: width / 3
        cellHeight: 72 + QMSpacing.s
        clip: true
        model: root.picker.rows
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: cell

            required property string stickerId
            required property string imageUrl

            objectName: "stickerCell"

            width: grid.cellWidth
            height: grid.cellHeight

            RemoteSticker {
                x: QMSpacing.xs
                width: parent.width - QMSpacing.s
                height: 72
                url: cell.imageUrl
            }

            TapHandler {
                enabled: !root.picker.busy
                onTapped: root.picked(cell.stickerId, "Sticker")
            }
        }
    }

    Text {
        visible: !root.picker.own
        text: Texts.localizedString("Powered by GIPHY")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Text {
        objectName: "showMore"
        visible: root.picker.canShowMore
        text: Texts.featureText("Mehr anzeigen", "Show more")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: root.picker.busy ? AppColor.textSecondary : AppColor.accent

        TapHandler {
            enabled: !root.picker.busy
            onTapped: root.picker.load(true)
        }
    }

    FilePickerDialog {
        id: photoDialog

        nameFilters: [Texts.featureText("Bilder", "Images") + " (*.png *.jpg *.jpeg *.gif *.webp)"]
        onAccepted: root.picker.createFromFile(selectedFile)
    }
}
