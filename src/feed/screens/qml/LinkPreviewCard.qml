pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// The card of the first link in a post's text: the host of the link it opens, the page's title
// (the link itself until the server answered) and its description and picture once known. A tap
// opens the link as it stands in the text.
//
//     LinkPreviewCard { width: parent.width; url: "https://example.com/route" }
Item {
    id: root

    // The link, as found in the text.
    property url url
    readonly property LinkPreviewLoader loader: LinkPreviewLoader {
        url: root.url
    }

    implicitWidth: 320
    implicitHeight: Math.max(row.implicitHeight, picture.visible ? 72 : 0) + 2 * 10

    Component.onCompleted: root.loader.start()

    Accessible.role: Accessible.Link
    Accessible.name: root.loader.titleLine
    Accessible.onPressAction: root.loader.open()

    Rectangle {
        anchors.fill: parent
        radius: 12
        antialiasing: true
        color: AppColor.surface
    }

    Row {
        id: row

        x: 10
        y: 10
        width: root.width - 2 * 10
        spacing: 10

        Rectangle {
            id: picture

            visible: root.loader.imageUrl.toString() !== ""
            width: 72
            height: 72
            radius: 10
            color: AppColor.surface
            clip: true

            CachedAsyncImage {
                anchors.fill: parent
                url: root.loader.imageUrl
                fillMode: CachedAsyncImage.PreserveAspectCrop
            }
        }

        Column {
            width: row.width - (picture.visible ? picture.width + row.spacing : 0)
            spacing: 3

            Text {
                objectName: "domainLine"
                width: parent.width
                text: root.loader.domainLine
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: QMFont.caption2
                color: AppColor.textSecondary
            }

            Text {
                objectName: "titleLine"
                width: parent.width
                text: root.loader.titleLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: QMFont.subheadline
                font.weight: Font.Bold
                color: AppColor.textPrimary
            }

            Text {
                objectName: "descriptionLine"
                width: parent.width
                visible: text !== ""
                text: root.loader.descriptionLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }
    }

    TapHandler {
        onTapped: root.loader.open()
    }
}
