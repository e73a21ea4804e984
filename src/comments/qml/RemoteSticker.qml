pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Comments

// A sticker picture from an address: a spinner while it loads (and while there is no address yet),
// the picture (animated when it is), or "Sticker" when it cannot be loaded.
Item {
    id: root

    // The picture's address; empty keeps the spinner.
    property string url

    RemoteStickerImage {
        id: image

        objectName: "stickerImage"
        anchors.fill: parent
        url: root.url
    }

    QMActivityIndicator {
        anchors.centerIn: parent
        visible: image.status === "waiting"
        color: AppColor.accent
    }

    Text {
        anchors.centerIn: parent
        visible: image.status === "failed"
        text: Texts.localizedString("Sticker")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }
}
